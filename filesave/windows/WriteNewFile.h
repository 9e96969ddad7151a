#pragma once

#include "FileHandle.h"

#include <optional>
#include <string_view>

namespace varnholt {

// Windows: fills a file just created with `bytes`, flushes it to disk and
// closes it. Every step is checked: a full disk may show only at
// the flush or at the close. On failure, returns the reason in the operating
// system's words, with its code; the caller removes the file.
[[nodiscard]] std::optional<Failure> WriteNewFile(FileHandle file, std::string_view bytes);

} // namespace varnholt
