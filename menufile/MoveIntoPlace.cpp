/*
 * Renames a finished file onto its target, replacing what is there, and returns the system's error
 * text on failure or nothing on success.
 */
#include "MoveIntoPlace.h"

#include "FileHandle.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnholt {

std::optional<std::string> MoveIntoPlace(const std::filesystem::path &from,
                                         const std::filesystem::path &to) {
#ifdef _WIN32
    // MoveFileExW reports failure as zero, the opposite of rename below.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
    }
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return LastErrorText();
    }
#endif
    return std::nullopt;
}

} // namespace varnholt
