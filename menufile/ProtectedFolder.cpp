#include "ProtectedFolder.h"

#include "WindowsErrorText.h"

#include <algorithm>
#include <array>
#include <system_error>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

fs::path KnownFolder(const KNOWNFOLDERID &id) {
    PWSTR name = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &name))) {
        folder = name;
    }
    CoTaskMemFree(name);
    return folder;
}

bool SameNameIgnoringCase(const fs::path &a, const fs::path &b) {
    const std::wstring &left = a.native();
    const std::wstring &right = b.native();
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

bool Below(const fs::path &folder, const fs::path &top) {
    if (top.empty()) {
        return false;
    }
    auto inner = folder.begin();
    for (auto outer = top.begin(); outer != top.end(); ++outer, ++inner) {
        if (inner == folder.end() || !SameNameIgnoringCase(*inner, *outer)) {
            return false;
        }
    }
    return true;
}

bool PermissionRefused(const std::string &reason) {
    // The C runtime's words for a file that may not be created, and Windows'
    // for one that may not be replaced; either also as the reason a folder
    // (base, base\mp, base\mp\ui) could not be made.
    for (const std::string &words : {std::make_error_code(std::errc::permission_denied).message(),
                                     WindowsErrorText(ERROR_ACCESS_DENIED)}) {
        if (reason == words || reason.ends_with(" (" + words + ")")) {
            return true;
        }
    }
    return false;
}

} // namespace

bool RefusedInProtectedFolder(const fs::path &gameFolder, const std::string &reason) {
    if (!PermissionRefused(reason)) {
        return false;
    }
    std::error_code error;
    const fs::path folder =
        (gameFolder.empty() ? fs::current_path(error) : fs::absolute(gameFolder, error))
            .lexically_normal();
    if (error) {
        return false;
    }
    const std::array protectedFolders{KnownFolder(FOLDERID_ProgramFiles),
                                      KnownFolder(FOLDERID_ProgramFilesX86)};
    return std::ranges::any_of(protectedFolders,
                               [&](const fs::path &top) { return Below(folder, top); });
}

} // namespace varnholt
