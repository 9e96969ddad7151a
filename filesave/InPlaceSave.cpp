/*
 * Replaces a file's contents through a single descriptor. SaveInPlace has ReadAll copy the old
 * bytes into memory before WriteWhole puts the new ones down, and if that fails runs WriteWhole
 * again with the old bytes. Both helpers pass explicit offsets to pread and pwrite, so neither
 * depends on a file position the other moved. They return a text on failure and nothing on
 * success, so a filled optional means trouble.
 */
#include "InPlaceSave.h"

#include "FileHandle.h"

#include <cerrno>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {

namespace {

// The length of `bytes` doubles as the read offset, so it must come in empty. An interrupted read
// appends nothing and is tried again at the same offset.
std::optional<std::string> ReadAll(int descriptor, std::string &bytes) {
    try {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t count =
                pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
            if (count == 0) {
                return std::nullopt;
            }
            if (count < 0 && errno != EINTR) {
                return LastErrorText();
            }
            if (count > 0) {
                bytes.append(buffer, static_cast<std::size_t>(count));
            }
        }
    } catch (const std::bad_alloc &) {
        // A failed allocation need not set errno, from which the caller's text is made.
        errno = ENOMEM;
        return LastErrorText();
    }
}

// Makes the file hold exactly `bytes`, on disk.
std::optional<std::string> WriteWhole(int descriptor, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
        if (count < 0 && errno != EINTR) {
            return LastErrorText();
        }
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        }
    }
    // Writing 10 bytes over 30 leaves 20 old ones behind, which the truncate cuts off; the flush
    // comes last so that it covers the new length too.
    if (ftruncate(descriptor, static_cast<off_t>(bytes.size())) != 0 || fsync(descriptor) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace

std::optional<ReplaceFailure> SaveInPlace(const std::filesystem::path &target,
                                          std::string_view bytes) {
    // No O_TRUNC, as the old bytes are still to be read.
    const int descriptor = open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return ReplaceFailure{LastErrorText()};
    }
    std::string old;
    std::optional<ReplaceFailure> failure;
    if (const auto unreadable = ReadAll(descriptor, old)) {
        failure = ReplaceFailure{*unreadable};
    } else if (const auto unwritten = WriteWhole(descriptor, bytes)) {
        failure = ReplaceFailure{*unwritten};
        if (const auto unrestored = WriteWhole(descriptor, old)) {
            failure = ReplaceFailure{
                *unwritten + "; putting the old contents back failed too: " + *unrestored,
                ReplaceFailure::Left::Damaged};
        }
    }
    if (close(descriptor) != 0 && !failure) {
        // Flushed already, so the new bytes should be there; the system does
        // not say so.
        failure = ReplaceFailure{LastErrorText(), ReplaceFailure::Left::Damaged};
    }
    return failure;
}

} // namespace varnholt
