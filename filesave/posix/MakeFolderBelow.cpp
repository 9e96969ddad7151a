/*
 * Makes a single folder, named by the last part of `relative`, inside the parent folder that the
 * walk left open.
 */
#include "MakeFolderBelow.h"

#include "FileHandle.h"
#include "posix/WalkBelow.h"

#include <cerrno>

#include <sys/stat.h>

namespace varnholt {

std::optional<Failure> MakeFolderBelow(const std::filesystem::path &base,
                                       const std::filesystem::path &relative) {
    const WalkedPath walked = WalkBelow(base, relative);
    if (walked.problem) {
        return Failure{*walked.problem};
    }
    if (walked.exists) {
        // Set by hand, since no system call has failed here for LastFailure() to report.
        errno = EEXIST;
        return LastFailure();
    }
    if (mkdirat(walked.folder.Get(), walked.name.c_str(), 0777) != 0) {
        return LastFailure();
    }
    return std::nullopt;
}

} // namespace varnholt
