#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace varnholt {

// The game folder of the last successful save, kept per user in the platform's
// standard settings place, whether or not it still holds the game; nothing
// when another user owns that place.
[[nodiscard]] std::optional<std::filesystem::path> RememberedGameFolder();

// Remembers `gameFolder` (absolute) for the next start. False when the
// settings could not be written, or when they or the folder that would hold
// them belong to another user, who is then neither written for nor believed.
[[nodiscard]] bool RememberGameFolder(const std::filesystem::path &gameFolder);

// For the player, why the game folder was not remembered and what to do.
[[nodiscard]] QString NotRememberedText();

} // namespace varnholt
