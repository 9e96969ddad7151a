/*
 * Moves a file with a single rename, which on POSIX replaces the target atomically but cannot
 * cross file systems.
 */
#include "MoveIntoPlace.h"

#include "FileHandle.h"

#include <cstdio>

namespace varnholt {

std::optional<std::string> MoveIntoPlace(const std::filesystem::path &from,
                                         const std::filesystem::path &to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
