/*
 * Decides whether a folder lies in one of the two Program Files folders. The folder is made
 * absolute, its short names are expanded, and the result is compared name by name with what the
 * shell gives for each known folder. The steps must run in that order, as the comparison works on
 * plain names.
 */
#include "windows/InProgramFiles.h"

#include "FullPath.h"

#include <algorithm>
#include <array>
#include <string>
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
    // An unobtainable known folder is empty; without this test the loop would not run and each
    // folder would count as below it.
    if (top.empty()) {
        return false;
    }
    auto inner = folder.begin();
    // Whole names are compared, so "C:\Program Files Extra" is not below "C:\Program Files", while
    // the folder itself counts as below.
    for (auto outer = top.begin(); outer != top.end(); ++outer, ++inner) {
        if (inner == folder.end() || !SameNameIgnoringCase(*inner, *outer)) {
            return false;
        }
    }
    return true;
}

// The folder with its short 8.3 names (C:\PROGRA~2, as old shortcuts give
// it) in full, as the known folders name it; as it was when it cannot be had.
fs::path LongNames(const fs::path &folder) {
    const DWORD size = GetLongPathNameW(folder.c_str(), nullptr, 0);
    if (size == 0) {
        return folder;
    }
    std::wstring name(size, L'\0');
    const DWORD length = GetLongPathNameW(folder.c_str(), name.data(), size);
    // A result of `size` or more means the name grew between the two calls.
    if (length == 0 || length >= size) {
        return folder;
    }
    name.resize(length);
    return name;
}

} // namespace

bool InProgramFiles(const fs::path &folder) {
    std::error_code error;
    const fs::path absolute = LongNames(FullPath(folder, error));
    if (error) {
        return false;
    }
    const std::array programFiles{KnownFolder(FOLDERID_ProgramFiles),
                                  KnownFolder(FOLDERID_ProgramFilesX86)};
    return std::ranges::any_of(programFiles,
                               [&](const fs::path &top) { return Below(absolute, top); });
}

} // namespace varnholt
