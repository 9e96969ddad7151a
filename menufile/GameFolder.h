#pragma once

#include <filesystem>

namespace varnholt {

// True when `entry`, a path with a folder in front, names the game's
// executable in any letter case.
[[nodiscard]] bool IsGameExecutableName(const std::filesystem::path &entry);

// True when `file` is the game's executable: so named, in any letter case, and
// a plain file.
[[nodiscard]] bool IsGameExecutable(const std::filesystem::path &file);

// True when `gameFolder` (by default the working directory) holds the game's
// executable as a plain file, its name in any letter case on every platform.
[[nodiscard]] bool GameFolderPresent(const std::filesystem::path &gameFolder = {});

} // namespace varnholt
