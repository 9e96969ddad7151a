/*
 * Fills a newly created file and sees it through to the disk. Both public functions supply only
 * the step that writes the bytes; Complete runs it and then flushes, commits and closes, stopping
 * at the first step that fails.
 */
#include "WriteNewFile.h"

#include <io.h>

namespace varnholt {

namespace {

// `fill` writes the file's bytes and returns the reason when that fails.
template <typename Fill> std::optional<Failure> Complete(FileHandle file, Fill fill) {
    if (auto failure = fill(file.get())) {
        return failure;
    }
    // The stream's buffer must be flushed before the commit.
    if (std::fflush(file.get()) != 0 || _commit(_fileno(file.get())) != 0 ||
        !CloseChecked(std::move(file))) {
        return LastFailure();
    }
    return std::nullopt;
}

} // namespace

std::optional<Failure> WriteNewFile(FileHandle file, std::string_view bytes) {
    return Complete(std::move(file), [bytes](std::FILE *out) -> std::optional<Failure> {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            return LastFailure();
        }
        return std::nullopt;
    });
}

std::optional<Failure> CopyIntoNewFile(FileHandle file, std::FILE *source) {
    return Complete(std::move(file), [source](std::FILE *out) -> std::optional<Failure> {
        char buffer[64 * 1024];
        // fread returns 0 both at the end and on an error, so ferror decides afterwards. A source
        // of 150000 bytes comes as blocks of 65536, 65536 and 18928.
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, source)) {
            if (std::fwrite(buffer, 1, count, out) != count) {
                return LastFailure();
            }
        }
        if (std::ferror(source) != 0) {
            return LastFailure();
        }
        return std::nullopt;
    });
}

} // namespace varnholt
