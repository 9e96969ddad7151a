/*
 * Makes one folder relative to the descriptor WalkBelow reached, so the path is not looked up
 * again from its start.
 */
#include "MakeFolderBelow.h"

#include "FileHandle.h"
#include "WalkBelow.h"

#include <cerrno>

#include <sys/stat.h>

namespace varnholt {

std::optional<std::string> MakeFolderBelow(const std::filesystem::path &base,
                                           const std::filesystem::path &relative) {
    const WalkedPath walked = WalkBelow(base, relative);
    if (walked.problem) {
        return walked.problem;
    }
    if (walked.exists) {
        // No call failed here, so errno is set by hand for LastErrorText to read.
        errno = EEXIST;
        return LastErrorText();
    }
    if (mkdirat(walked.folder.Get(), walked.name.c_str(), 0777) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
