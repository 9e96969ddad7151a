#pragma once

#include "ReplaceFailure.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// Overwrites the existing file `target` with `bytes` in place, for a folder in
// which no new file may be created. Not atomic, so it keeps the old bytes in
// memory, writes the new ones from the start, sets the length and flushes to
// disk; if any step fails it writes the old bytes back and flushes again.
[[nodiscard]] std::optional<ReplaceFailure> SaveInPlace(const std::filesystem::path &target,
                                                        std::string_view bytes);

} // namespace varnholt
