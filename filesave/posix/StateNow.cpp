/*
 * Reports what a name in an open folder leads to right now: an identity, plus the bytes if they
 * could be read. One overload opens the name itself; the other reads through a descriptor already
 * held, and falls back to the first once the name leads elsewhere. Both return nothing when a read
 * comes up short, which differs from a state without bytes.
 */
#include "posix/StateNow.h"

#include "posix/Descriptor.h"
#include "posix/FileIdentity.h"
#include "posix/OpenNoFollow.h"
#include "posix/WholeFile.h"

#include <cerrno>

#include <fcntl.h>

namespace varnholt {

std::optional<FileState> StateNow(int folder, const std::string &name, std::size_t largest) {
    struct stat seen {};
    if (fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only ENOENT counts as no file; another error, such as EACCES, gives an empty identity
        // without bytes.
        return errno == ENOENT ? FileState{} : FileState{FileState::Identity{}, std::nullopt};
    }
    const FileState unread{IdentityOf(seen), std::nullopt};
    if (!S_ISREG(seen.st_mode)) {
        return unread;
    }
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since the check above.
    Descriptor file(
        OpenNoFollow(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    std::string bytes;
    // The name may have been switched before the open; this keeps one file's identity from being
    // paired with another's bytes.
    if (!file.IsOpen() || fstat(file.Get(), &opened) != 0 || !SameFile(opened, seen)) {
        return unread;
    }
    switch (ReadWhole(file.Get(), largest, bytes)) {
    case ReadResult::Read:
        return FileState{IdentityOf(opened), std::move(bytes)};
    case ReadResult::Short:
        return std::nullopt;
    case ReadResult::TooLarge:
    case ReadResult::Failed:
        break;
    }
    return unread;
}

std::optional<FileState> StateNow(int folder, const std::string &name, int held,
                                  const struct stat &heldStatus, std::size_t largest) {
    struct stat seen {};
    if (fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(seen, heldStatus)) {
        return StateNow(folder, name, largest);
    }
    std::string bytes;
    // The size comes from the fresh status, since the held file may have grown or shrunk since
    // heldStatus was taken.
    switch (ReadWholeOfSize(held, static_cast<std::uintmax_t>(seen.st_size), largest, bytes)) {
    case ReadResult::Read:
        return FileState{IdentityOf(seen), std::move(bytes)};
    case ReadResult::Short:
        return std::nullopt;
    case ReadResult::TooLarge:
    case ReadResult::Failed:
        break;
    }
    return FileState{IdentityOf(seen), std::nullopt};
}

} // namespace varnholt
