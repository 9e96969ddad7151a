#include "posix/WholeFile.h"

#include "FileHandle.h"

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace varnholt {

ReadResult ReadWhole(int descriptor, std::size_t limit, std::string &bytes) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        bytes.clear();
        return ReadResult::Failed;
    }
    return ReadWholeOfSize(descriptor, static_cast<std::uintmax_t>(status.st_size), limit, bytes);
}

ReadResult ReadWholeOfSize(int descriptor, std::uintmax_t size, std::size_t limit,
                           std::string &bytes) {
    const auto readPart = [descriptor](std::uintmax_t offset, std::span<char> into,
                                       bool again) -> std::ptrdiff_t {
        // Through FUSE the kernel took the early end for the file's end; only
        // a fresh look at the file has it ask the drive for the size again,
        // and drop what it kept of the short answer, so that the next read
        // reaches the drive.
        if (again) {
            struct stat ignored {};
            (void)fstat(descriptor, &ignored);
        }
        for (;;) {
            const ssize_t count =
                pread(descriptor, into.data(), into.size(), static_cast<off_t>(offset));
            if (count >= 0 || errno != EINTR) {
                return count;
            }
        }
    };
    return ReadToSize(size, limit, bytes, readPart);
}

std::optional<std::string> WriteAllAt(int descriptor, std::size_t offset, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(offset + written));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastErrorText();
        }
        written += static_cast<std::size_t>(count);
    }
    return std::nullopt;
}

} // namespace varnholt
