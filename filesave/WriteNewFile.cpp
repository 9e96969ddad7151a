#include "WriteNewFile.h"

#ifdef _WIN32
#include <io.h>
#else
#include "FileMetadata.h"

#include <unistd.h>
#endif

namespace varnholt {

namespace {

// The stream's buffer must be flushed already.
bool SyncToDisk(std::FILE *file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// `fill` writes the file's bytes and returns the reason when that fails.
template <typename Fill>
std::optional<std::string>
Complete(FileHandle file, [[maybe_unused]] const std::filesystem::path &likeFile, Fill fill) {
#ifndef _WIN32
    // Before any byte is written: a private menu is never readable by others,
    // not even for a moment.
    if (!likeFile.empty()) {
        if (auto failure = CopyOwnerAndMode(fileno(file.get()), likeFile)) {
            return failure;
        }
    }
#endif
    if (auto failure = fill(file.get())) {
        return failure;
    }
    if (std::fflush(file.get()) != 0 || !SyncToDisk(file.get()) || !CloseChecked(std::move(file))) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> WriteNewFile(FileHandle file, std::string_view bytes,
                                        const std::filesystem::path &likeFile) {
    return Complete(std::move(file), likeFile,
                    [bytes](std::FILE *out) -> std::optional<std::string> {
                        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
                            return LastErrorText();
                        }
                        return std::nullopt;
                    });
}

std::optional<std::string> CopyIntoNewFile(FileHandle file, std::FILE *source,
                                           const std::filesystem::path &likeFile) {
    return Complete(
        std::move(file), likeFile, [source](std::FILE *out) -> std::optional<std::string> {
            char buffer[64 * 1024];
            while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, source)) {
                if (std::fwrite(buffer, 1, count, out) != count) {
                    return LastErrorText();
                }
            }
            if (std::ferror(source) != 0) {
                return LastErrorText();
            }
            return std::nullopt;
        });
}

} // namespace varnholt
