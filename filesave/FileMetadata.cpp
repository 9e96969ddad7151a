#include "FileMetadata.h"

#include "FileHandle.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {

namespace {

// The result only says whether the file was given away: where it was not, it
// keeps the owner it was created with, which is no reason to fail a save.
bool TrySetOwner(int descriptor, uid_t owner, gid_t group) {
    return fchown(descriptor, owner, group) == 0;
}

// The errors with which a file system says it keeps no Unix modes or owners.
bool MeansNoUnixModes(int error) {
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

std::optional<std::string> CopyOwnerAndMode(int descriptor, const std::filesystem::path &original) {
    struct stat old {};
    struct stat created {};
    if (stat(original.c_str(), &old) != 0 || fstat(descriptor, &created) != 0) {
        return LastErrorText();
    }
    // Owner first: changing it may clear set-user-ID and set-group-ID bits.
    if ((old.st_uid != created.st_uid || old.st_gid != created.st_gid) &&
        !TrySetOwner(descriptor, old.st_uid, old.st_gid) && old.st_gid != created.st_gid) {
        // Not allowed to give the file away: keep at least the group, where
        // this process belongs to it.
        (void)TrySetOwner(descriptor, static_cast<uid_t>(-1), old.st_gid);
    }
    if (fchmod(descriptor, old.st_mode & 07777) != 0 && !MeansNoUnixModes(errno)) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
