/*
 * Reads the kernel's link to the running executable, and returns an empty path when that fails.
 */
#include "RunningProgramFile.h"

#include <system_error>

namespace varnholt {

std::filesystem::path RunningProgramFile() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

} // namespace varnholt
