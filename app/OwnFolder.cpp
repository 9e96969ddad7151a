#include "OwnFolder.h"

#include "GameFolder.h"
#include "RunningProgramFile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace varnholt {

std::wstring ModuleFolder(std::wstring_view modulePath) {
    const std::size_t last = modulePath.find_last_of(L"\\/");
    std::wstring folder(modulePath.substr(0, last == std::wstring_view::npos ? 0 : last));
    constexpr std::wstring_view kWineShare = L"UNC\\";
    if (folder.starts_with(kWineShare)) {
        return L"\\\\" + folder.substr(kWineShare.size());
    }
    const bool drive = folder.size() >= 2 && folder[1] == L':';
    const bool share = folder.starts_with(L"\\\\");
    if (drive && folder.size() == 2) {
        return folder + L'\\'; // the drive's root, not its working directory
    }
    if (folder.empty() || drive || share) {
        return folder;
    }
    return (folder.starts_with(L'\\') ? L"\\" : L"\\\\") + folder;
}

std::filesystem::path ProgramFolder() {
    const std::filesystem::path program = RunningProgramFile();
#ifdef _WIN32
    if (program.empty()) {
        return {};
    }
    return std::filesystem::path(ModuleFolder(program.native()));
#else
    return program.parent_path();
#endif
}

namespace {

// What the Windows zip holds (packaging/windows/make-zip.sh).
constexpr std::string_view kOwnFiles[] = {"varnholt.exe", "varnholt.com", "Varnholt-README.txt",
                                          "Varnholt-LICENSE.txt",
                                          "Varnholt-THIRD-PARTY-NOTICES.txt"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

bool IsOwnFile(const std::filesystem::directory_entry &entry) {
    const std::u8string name = entry.path().filename().u8string();
    const std::string_view text(reinterpret_cast<const char *>(name.data()), name.size());
    return std::ranges::any_of(kOwnFiles,
                               [&](std::string_view own) { return SameIgnoringCase(text, own); });
}

// The zip unpacked into a folder of its own inside the game's, as Windows'
// "Extract All" proposes: that folder holds the program's files and nothing else.
bool HoldsOnlyOwnFiles(const std::filesystem::path &folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return false;
    }
    for (const std::filesystem::directory_entry &entry : entries) {
        if (!IsOwnFile(entry)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::filesystem::path StartingGameFolder(const std::filesystem::path &programFolder) {
    if (GameFolderPresent() || programFolder.empty()) {
        return {};
    }
    if (GameFolderPresent(programFolder)) {
        return programFolder;
    }
    const std::filesystem::path parent = programFolder.parent_path();
    if (parent != programFolder && GameFolderPresent(parent) && HoldsOnlyOwnFiles(programFolder)) {
        return parent;
    }
    return {};
}

} // namespace varnholt
