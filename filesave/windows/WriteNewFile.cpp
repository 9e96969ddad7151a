#include "windows/WriteNewFile.h"

#include <cstdio>
#include <io.h>

namespace varnholt {

std::optional<Failure> WriteNewFile(FileHandle file, std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return LastFailure();
    }
    // The stream's buffer must be flushed before the commit.
    if (std::fflush(file.get()) != 0 || _commit(_fileno(file.get())) != 0 ||
        !CloseChecked(std::move(file))) {
        return LastFailure();
    }
    return std::nullopt;
}

} // namespace varnholt
