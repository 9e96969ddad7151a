#include "OwnFolder.h"

#include "GameFolder.h"
#include "RunningProgramFile.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varnholt {

std::wstring ModuleFolder(std::wstring_view modulePath) {
    const std::size_t last = modulePath.find_last_of(L"\\/");
    // A path without any separator gives an empty folder, returned as it is below.
    std::wstring folder(modulePath.substr(0, last == std::wstring_view::npos ? 0 : last));
    constexpr std::wstring_view kWineShare = L"UNC\\";
    if (folder.starts_with(kWineShare)) {
        // UNC\server\games\SoF2 becomes \\server\games\SoF2.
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
    // Fills up to two leading backslashes: \server\games gains one, server\games gains two.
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

// Windows' Explorer leaves these in any folder it shows; they are not the player's.
constexpr std::string_view kExplorersFiles[] = {"desktop.ini", "Thumbs.db"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Folds ASCII letters only and ignores the locale; the bytes of other UTF-8 characters must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// The names the package puts directly in its folder: the first part of each
// path its list holds; none when there is no list to read, so that nothing
// counts as the package's.
std::vector<std::string> OwnNames(const std::filesystem::path &folder) {
    std::ifstream list(folder / kOwnFileList, std::ios::binary);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(list, line)) {
        if (line.ends_with('\r')) {
            line.pop_back(); // the Windows package's lines end as its other texts do
        }
        names.push_back(line.substr(0, line.find_first_of("/\\")));
    }
    return names;
}

bool Named(std::string_view name, const auto &names) {
    return std::ranges::any_of(names,
                               [&](std::string_view own) { return SameIgnoringCase(name, own); });
}

// The package unpacked into a folder of its own inside the game's, as Windows'
// "Extract All" proposes and as the Linux folder is meant to be: that folder
// holds what the package's list names and nothing else of the player's.
bool HoldsOnlyOwnFiles(const std::filesystem::path &folder) {
    const std::vector<std::string> own = OwnNames(folder);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return false;
    }
    for (const std::filesystem::directory_entry &entry : entries) {
        const std::u8string name = entry.path().filename().u8string();
        const std::string_view text(reinterpret_cast<const char *>(name.data()), name.size());
        if (!Named(text, own) && !Named(text, kExplorersFiles)) {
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
    // A root folder is its own parent and was already tested above. The listing comes last, so the
    // folder is read only when the parent holds the game.
    if (parent != programFolder && GameFolderPresent(parent) && HoldsOnlyOwnFiles(programFolder)) {
        return parent;
    }
    return {};
}

bool StartedAwayFromGame(const std::filesystem::path &programFolder) {
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (error || !std::filesystem::equivalent(working, programFolder, error)) {
        return false;
    }
    return !GameFolderPresent(StartingGameFolder(programFolder));
}

} // namespace varnholt
