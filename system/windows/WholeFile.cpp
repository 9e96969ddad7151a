#include "windows/WholeFile.h"

#include <sys/stat.h>

namespace varnholt {

ReadResult ReadWhole(std::FILE *file, std::size_t limit, std::string &bytes) {
    // The size the handle gives (GetFileSizeEx underneath), with errno set
    // on failure as the callers read it.
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0) {
        bytes.clear();
        return ReadResult::Failed;
    }
    const auto readPart = [file](std::uintmax_t offset, std::span<char> into,
                                 bool again) -> std::ptrdiff_t {
        // The stream keeps its end-of-file mark until it is moved.
        if (again && _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0) {
            return -1;
        }
        const std::size_t count = std::fread(into.data(), 1, into.size(), file);
        if (count == 0 && std::ferror(file) != 0) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(count);
    };
    return ReadToSize(static_cast<std::uintmax_t>(status.st_size), limit, bytes, readPart);
}

} // namespace varnholt
