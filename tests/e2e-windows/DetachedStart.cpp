// Starts a program the way Explorer or a shortcut does: no console to attach
// to and no standard handles. This launcher is a GUI program itself, so it has
// no console either. Waits for the program and ends with its exit status.
// Usage: varnholt_detached_start PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The command line after the launcher's own name, exactly as it was given.
std::wstring RestOfCommandLine() {
    const wchar_t *rest = GetCommandLineW();
    if (*rest == L'"') {
        rest = std::wcschr(rest + 1, L'"');
        rest = rest ? rest + 1 : L"";
    } else {
        while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') {
            ++rest;
        }
    }
    while (*rest == L' ' || *rest == L'\t') {
        ++rest;
    }
    return rest;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring commandLine = RestOfCommandLine();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                       nullptr, nullptr, &startup, &process) == 0) {
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 101;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
