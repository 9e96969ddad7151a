#pragma once

#include "FileHandle.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Gives a file just created the owner, group and mode of `likeFile` unless that
// is empty (not on Windows, which keeps neither), fills it with `bytes`, flushes
// it to disk and closes it. Every step is checked: a full disk may show only at
// the flush or at the close. On failure, returns the reason in the operating
// system's words; the caller removes the file.
[[nodiscard]] std::optional<std::string> WriteNewFile(FileHandle file, std::string_view bytes,
                                                      const std::filesystem::path &likeFile);

// The same, filled with what `source` holds from its current position to its
// end, read a block at a time.
[[nodiscard]] std::optional<std::string> CopyIntoNewFile(FileHandle file, std::FILE *source,
                                                         const std::filesystem::path &likeFile);

} // namespace varnholt
