#include "posix/WholeFile.h"

#include "FileHandle.h"

#include <cerrno>

#include <sys/types.h>
#include <unistd.h>

namespace varnholt {

ReadResult ReadWhole(int descriptor, std::size_t limit, std::string &bytes) {
    bytes.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count =
            pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (count == 0) {
            return ReadResult::Read;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadResult::Failed;
        }
        if (bytes.size() + static_cast<std::size_t>(count) > limit) {
            return ReadResult::TooLarge;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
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
