#include "OwnFolder.h"

#include "GameFolder.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnholt {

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
            return std::filesystem::path(name).parent_path();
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
