#pragma once

#include <filesystem>

namespace varnholt {

// How a program run to its end went: its exit status, or Windows' error code
// when it could not be started.
struct ProgramRun {
    bool started = false;
    unsigned long status = 1;
    unsigned long error = 0;
};

// Runs `program` with this process's own command line, as typed, and its
// standard handles, and waits for it to end.
[[nodiscard]] ProgramRun RunWithOwnCommandLine(const std::filesystem::path &program);

} // namespace varnholt
