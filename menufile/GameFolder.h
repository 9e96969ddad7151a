#pragma once

#include <filesystem>

namespace varnholt {

// True for an existing regular file that the platform does not mark hidden or
// system. Anything that prevents finding it counts as absent.
[[nodiscard]] bool IsPlainFile(const std::filesystem::path &path);

// True when `gameFolder` (by default the working directory) holds the game's
// executable as a plain file, its name in any letter case on every platform.
[[nodiscard]] bool GameFolderPresent(const std::filesystem::path &gameFolder = {});

} // namespace varnholt
