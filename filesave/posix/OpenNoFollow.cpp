/*
 * Opens with O_NOFOLLOW first, and only on ELOOP falls back to a look at the name, a plain open
 * and a comparison of the two.
 */
#include "posix/OpenNoFollow.h"

#include "posix/Descriptor.h"
#include "posix/FileIdentity.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace varnholt {

int OpenNoFollow(int folder, const char *name, int flags) {
    const int file = openat(folder, name, flags | O_NOFOLLOW);
    if (file >= 0 || errno != ELOOP) {
        return file;
    }
    struct stat seen {};
    if (fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) {
        // The look may have failed with its own errno, or succeeded on a link: either way the
        // caller gets ELOOP.
        errno = ELOOP;
        return -1;
    }
    Descriptor reached(openat(folder, name, flags));
    if (!reached.IsOpen()) {
        return -1;
    }
    struct stat opened {};
    if (fstat(reached.Get(), &opened) != 0 || !SameFile(opened, seen)) {
        errno = ELOOP;
        return -1;
    }
    return reached.Release();
}

} // namespace varnholt
