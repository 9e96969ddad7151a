// Prints the Windows clipboard's text in UTF-8: a message box drawn by Qt has
// no native text to read, but Ctrl+C copies it there.
#include <windows.h>

#include <string>

int main() {
    if (OpenClipboard(nullptr) == 0) {
        return 1;
    }
    int status = 1;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
            std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(),
                      static_cast<DWORD>(bytes.size() - 1), &written, nullptr);
            GlobalUnlock(data);
            status = 0;
        }
    }
    CloseClipboard();
    return status;
}
