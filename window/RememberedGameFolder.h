#pragma once

#include <filesystem>
#include <optional>

namespace varnholt {

// The game folder of the last successful save, kept per user in the platform's
// standard settings place, if it still holds the game's executable.
[[nodiscard]] std::optional<std::filesystem::path> RememberedGameFolder();

// Remembers `gameFolder` (absolute) for the next start. False when the
// settings could not be written.
[[nodiscard]] bool RememberGameFolder(const std::filesystem::path &gameFolder);

} // namespace varnholt
