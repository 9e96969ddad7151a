// Holds a file open without sharing it, as some editors and virus scanners
// do, until a second file appears. Creates a third file once it holds it.
// Usage: varnholt_hold_open FILE HELD_SIGNAL RELEASE_SIGNAL (Windows paths)
#include <windows.h>

#include <shellapi.h>

namespace {

bool Exists(const wchar_t *path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 4) {
        return 2;
    }
    const HANDLE held = CreateFileW(arguments[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return 1;
    }
    const HANDLE signal = CreateFileW(arguments[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(signal);
    while (!Exists(arguments[3])) {
        Sleep(20);
    }
    CloseHandle(held);
    LocalFree(arguments);
    return 0;
}
