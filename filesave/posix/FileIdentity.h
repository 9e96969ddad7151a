#pragma once

#include "FileState.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace varnholt {

// Whether two descriptions are of the same file: device and inode.
[[nodiscard]] inline bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

[[nodiscard]] inline FileState::Identity IdentityOf(const struct stat &status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Whether `name` in `folder` is still the file `status` describes.
[[nodiscard]] inline bool StillNamed(int folder, const std::string &name,
                                     const struct stat &status) {
    struct stat now {};
    return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, status);
}

} // namespace varnholt
