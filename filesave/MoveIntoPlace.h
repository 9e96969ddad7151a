#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// Renames `from` to `to`, replacing `to` if it exists. On Windows the rename
// is written through: it returns only once the new name is on disk. On
// failure, returns the reason in the operating system's words.
[[nodiscard]] std::optional<std::string> MoveIntoPlace(const std::filesystem::path &from,
                                                       const std::filesystem::path &to);

} // namespace varnholt
