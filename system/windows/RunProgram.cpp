/*
 * Starts another program with this process's command line and standard handles, waits for it, and
 * hands back its exit status or the start error.
 */
#include "windows/RunProgram.h"

#include <windows.h>

#include <string>

namespace varnholt {

ProgramRun RunWithOwnCommandLine(const std::filesystem::path &program) {
    // A copy is needed because CreateProcessW may write into the buffer it is given.
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    ProgramRun run;
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process) == 0) {
        run.error = GetLastError();
        return run;
    }
    run.started = true;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    run.status = status;
    return run;
}

} // namespace varnholt
