// varnholt.com, beside varnholt.exe. A command prompt runs varnholt.com
// before varnholt.exe when "varnholt" is typed, and waits for a console
// program, where it goes on at once after starting a GUI one: so "varnholt /?"
// answers at the prompt, before the next one. Runs varnholt.exe from its own
// folder with the same arguments and the same standard handles, waits for it
// and ends with its status.
#include "ProgramFile.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// varnholt.exe beside this program, whatever this one is named.
std::wstring Program() {
    const std::wstring name = varnholt::ProgramFile().native();
    if (name.empty()) {
        return {};
    }
    return name.substr(0, name.find_last_of(L"\\/") + 1) + L"varnholt.exe";
}

} // namespace

int wmain() {
    const std::wstring program = Program();
    // The command line as typed, so that the usage names the program as the player did.
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process) == 0) {
        const DWORD error = GetLastError();
        std::fwprintf(stderr, L"ERROR: %ls could not be started (Windows error %lu).\n",
                      program.c_str(), error);
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
