/*
 * Opens a folder read-only and flushes it with fsync, so that its entries reach the disk.
 */
#include "FolderFlush.h"

#include "FileHandle.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

std::optional<std::string> FlushFolder(const std::filesystem::path &folder) {
    // A bare file name has an empty parent path, which open would refuse; it means the working
    // folder.
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return LastErrorText();
    }
    // EINVAL: this file system cannot flush a folder.
    if (fsync(descriptor) != 0 && errno != EINVAL) {
        // close may overwrite errno, and LastErrorText needs fsync's.
        const int reason = errno;
        close(descriptor);
        errno = reason;
        return LastErrorText();
    }
    if (close(descriptor) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
