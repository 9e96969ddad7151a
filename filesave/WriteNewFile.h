#pragma once

#include "FileHandle.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// Windows: fills a file just created with `bytes`, flushes it to disk and
// closes it. Every step is checked: a full disk may show only at
// the flush or at the close. On failure, returns the reason in the operating
// system's words, with its code; the caller removes the file.
[[nodiscard]] std::optional<Failure> WriteNewFile(FileHandle file, std::string_view bytes);

// The same, filled with what `source` holds from its current position to its
// end, read a block at a time.
[[nodiscard]] std::optional<Failure> CopyIntoNewFile(FileHandle file, std::FILE *source);

} // namespace varnholt
