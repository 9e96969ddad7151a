// Prints, in UTF-8 one a line, the texts of the controls in the top-level
// window captioned exactly as the first argument: the system's dialogs are
// native windows whose texts another program may read, unlike Qt's widgets.
#include <windows.h>

#include <string>

namespace {

void Print(const std::wstring &text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.back() = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

BOOL CALLBACK PrintText(HWND control, LPARAM) {
    wchar_t text[1024] = {};
    if (GetWindowTextW(control, text, 1024) > 0) {
        Print(text);
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        return 1;
    }
    EnumChildWindows(window, PrintText, 0);
    return 0;
}
