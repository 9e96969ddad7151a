/*
 * Reads a file in blocks into a string, turning each kind of failure into a message; after a
 * failure `bytes` may hold only part of the file.
 */
#include "FileBytes.h"

#include "FileHandle.h"

#include <cerrno>
#include <new>

namespace varnholt {

std::optional<std::string> ReadFileBytes(const std::filesystem::path &path, std::string &bytes) {
    FileHandle file = OpenFile(path, "rb");
    if (!file) {
        return LastErrorText();
    }
    bytes.clear();
    try {
        char buffer[64 * 1024];
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) {
            bytes.append(buffer, count);
        }
    } catch (const std::bad_alloc &) {
        // Lets a file too large for memory be reported through errno like the other failures.
        errno = ENOMEM;
        return LastErrorText();
    }
    // fread returns zero at the end and on an error alike; only this tells them apart.
    if (std::ferror(file.get()) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
