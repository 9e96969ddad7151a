// varnholt.com, beside varnholt.exe. A command prompt runs varnholt.com
// before varnholt.exe when "varnholt" is typed, and waits for a console
// program, where it goes on at once after starting a GUI one: so "varnholt /?"
// answers at the prompt, before the next one. Runs varnholt.exe from its own
// folder with the same arguments and the same standard handles, waits for it
// and ends with its status.
#include "RunningProgramFile.h"
#include "windows/RunProgram.h"

#include <cstdio>
#include <string>

namespace {

// varnholt.exe beside this program, whatever this one is named.
std::wstring Program() {
    const std::wstring name = varnholt::RunningProgramFile().native();
    if (name.empty()) {
        return {};
    }
    return name.substr(0, name.find_last_of(L"\\/") + 1) + L"varnholt.exe";
}

} // namespace

int wmain() {
    const std::wstring program = Program();
    // The command line as typed, so that the usage names the program as the player did.
    const varnholt::ProgramRun run = varnholt::RunWithOwnCommandLine(program);
    if (!run.started) {
        std::fwprintf(stderr, L"ERROR: %ls could not be started (Windows error %lu).\n",
                      program.c_str(), run.error);
        return 1;
    }
    return static_cast<int>(run.status);
}
