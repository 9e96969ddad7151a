#pragma once

#include <filesystem>
#include <optional>

namespace varnholt {

// The game folder of the last successful save, kept per user in the platform's
// standard settings place, whether or not it still holds the game.
[[nodiscard]] std::optional<std::filesystem::path> RememberedGameFolder();

// Remembers `gameFolder` (absolute) for the next start. False when the
// settings could not be written.
[[nodiscard]] bool RememberGameFolder(const std::filesystem::path &gameFolder);

} // namespace varnholt
