#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Renames `from` to `to`, replacing `to` if it exists. On Windows the rename
// is written through: it returns only once the new name is on disk. On
// failure, returns the reason in the operating system's words, with its code.
[[nodiscard]] std::optional<Failure> MoveIntoPlace(const std::filesystem::path &from,
                                                   const std::filesystem::path &to);

} // namespace varnholt
