/*
 * Makes folder entries durable with fsync, in a chain: a path is opened as an O_PATH descriptor,
 * reopened for reading, then synced.
 */
#include "posix/FolderFlush.h"

#include "FileHandle.h"
#include "posix/Descriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

std::optional<std::string> FlushFolder(int folder) {
    // Opening "." relative to `folder` gives a readable descriptor of the same folder; fsync on an
    // O_PATH one fails with EBADF.
    Descriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.IsOpen()) {
        return LastErrorText();
    }
    return FlushReadableFolder(readable.Get());
}

std::optional<std::string> FlushReadableFolder(int folder) {
    if (fsync(folder) != 0 && errno != EINVAL) {
        return LastErrorText();
    }
    return std::nullopt;
}

std::optional<std::string> FlushFolderAt(const std::filesystem::path &path) {
    Descriptor folder(open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        return LastErrorText();
    }
    return FlushFolder(folder.Get());
}

} // namespace varnholt
