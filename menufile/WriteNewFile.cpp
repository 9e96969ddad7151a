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

} // namespace

std::optional<std::string> WriteNewFile(FileHandle file, std::string_view bytes,
                                        [[maybe_unused]] const std::filesystem::path &likeFile) {
#ifndef _WIN32
    // Before any byte is written: a private menu is never readable by others,
    // not even for a moment.
    if (!likeFile.empty()) {
        if (auto failure = CopyOwnerAndMode(fileno(file.get()), likeFile)) {
            return failure;
        }
    }
#endif
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        return LastErrorText();
    }
    if (!SyncToDisk(file.get()) || !CloseChecked(std::move(file))) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace varnholt
