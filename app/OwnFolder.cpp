#include "OwnFolder.h"

#include "GameFolder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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
#ifdef _WIN32
    // Long paths do not fit MAX_PATH; a cut name fills the buffer exactly.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(ModuleFolder(name));
        }
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
#endif
}

std::filesystem::path StartingGameFolder(const std::filesystem::path &programFolder) {
    if (GameFolderPresent() || programFolder.empty() || !GameFolderPresent(programFolder)) {
        return {};
    }
    return programFolder;
}

} // namespace varnholt
