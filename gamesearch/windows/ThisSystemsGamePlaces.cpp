#include "ThisSystemsGamePlaces.h"

#include "CleanPath.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <windows.h>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Steam's own record of where it is installed, read without opening Steam's
// key for writing, which would create it where Steam is not installed.
fs::path SteamPathFromRegistry() {
    const wchar_t *key = L"Software\\Valve\\Steam";
    const wchar_t *name = L"SteamPath";
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return {};
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// The variable's UTF-16 as the C runtime keeps it; null when it is not set.
const wchar_t *Variable(const wchar_t *name) {
    return _wgetenv(name);
}

} // namespace

GamePlaces ThisSystemsGamePlaces() {
    std::vector<fs::path> programFiles;
    for (const wchar_t *variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"ProgramW6432"}) {
        const wchar_t *value = Variable(variable);
        const fs::path folder = CleanPath(value == nullptr ? L"" : value);
        if (!folder.empty() && std::ranges::find(programFiles, folder) == programFiles.end()) {
            programFiles.push_back(folder);
        }
    }
    const wchar_t *drive = Variable(L"SystemDrive");
    return WindowsGamePlaces(CleanPath(SteamPathFromRegistry()), programFiles,
                             CleanPath(std::wstring(drive == nullptr ? L"C:" : drive) + L'/'));
}

} // namespace varnholt
