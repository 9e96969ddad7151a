#include "FullPath.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The end of the first `count` names of `text` from `start`, each ended by a
// separator or by the end of the text; npos when a name is missing.
std::size_t AfterNames(std::wstring_view text, std::size_t start, int count) {
    std::size_t at = start;
    for (int name = 0; name < count; ++name) {
        const std::size_t end = text.find_first_of(L"\\/", at);
        if (end == at || at >= text.size()) {
            return std::wstring_view::npos;
        }
        at = end == std::wstring_view::npos ? text.size() : end + 1;
    }
    return at;
}

bool IsDriveRoot(std::wstring_view text, std::size_t at) {
    return text.size() >= at + 3 && text[at + 1] == L':' && IsSeparator(text[at + 2]) &&
           ((text[at] >= L'A' && text[at] <= L'Z') || (text[at] >= L'a' && text[at] <= L'z'));
}

// The length of the part of `text` that names where a full path starts: "C:\",
// "\\server\share\", "\\?\C:\" or "\\?\UNC\server\share\" (the separator after
// the share may be missing); 0 for a path that depends on where the program
// runs.
std::size_t RootLength(std::wstring_view text) {
    constexpr std::wstring_view kVerbatim = L"\\\\?\\";
    constexpr std::wstring_view kVerbatimShare = L"\\\\?\\UNC\\";
    if (text.starts_with(kVerbatimShare)) {
        const std::size_t end = AfterNames(text, kVerbatimShare.size(), 2);
        return end == std::wstring_view::npos ? 0 : end;
    }
    if (text.starts_with(kVerbatim)) {
        return IsDriveRoot(text, kVerbatim.size()) ? kVerbatim.size() + 3 : 0;
    }
    if (IsDriveRoot(text, 0)) {
        return 3;
    }
    if (text.size() > 2 && IsSeparator(text[0]) && IsSeparator(text[1]) && !IsSeparator(text[2])) {
        const std::size_t end = AfterNames(text, 2, 2);
        return end == std::wstring_view::npos ? 0 : end;
    }
    return 0;
}

} // namespace

fs::path FullPath(const fs::path &path, std::error_code &error) {
    error.clear();
    const std::wstring named = path.empty() ? std::wstring(L".") : path.native();
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(named.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
            return {};
        }
        // Too small a buffer is answered with the size it needs, the end included.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    const std::size_t root = RootLength(full);
    while (full.size() > root && IsSeparator(full.back())) {
        full.pop_back();
    }
    return full;
}

bool IsFullPath(const fs::path &path) {
    return RootLength(path.native()) > 0;
}

} // namespace varnholt
