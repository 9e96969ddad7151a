#include "windows/WindowsErrorText.h"

#include <cwctype>
#include <string>

#include <windows.h>

namespace varnholt {

std::string WindowsErrorText(unsigned long error) {
    if (WindowsErrorCode(error) == FailureCode::InUse) {
        return kInUseByAnotherProgram;
    }
    // Windows' own words in the player's language ("Access is denied."), not
    // the C runtime's ("Permission denied").
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring words(text, length);
    LocalFree(text);
    // The words end in a full stop and a line end; the message goes on after them.
    while (!words.empty() && (words.back() == L'.' || std::iswspace(words.back()) != 0)) {
        words.pop_back();
    }
    if (words.empty()) {
        return "Windows error " + std::to_string(error);
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()), bytes.data(),
                        size, nullptr, nullptr);
    return bytes;
}

FailureCode WindowsErrorCode(unsigned long error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    // ReplaceFileW says it could not remove the old file when another program
    // holds that open.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return FailureCode::InUse;
    case ERROR_ACCESS_DENIED:
        return FailureCode::AccessDenied;
    default:
        return FailureCode::Other;
    }
}

Failure WindowsFailure(unsigned long error) {
    return {WindowsErrorText(error), WindowsErrorCode(error)};
}

} // namespace varnholt
