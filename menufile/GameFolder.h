#pragma once

#include <filesystem>

namespace varnholt {

// True when `gameFolder` (by default the working directory) holds the game's
// executable as a plain file, its name in any letter case on every platform.
[[nodiscard]] bool GameFolderPresent(const std::filesystem::path &gameFolder = {});

} // namespace varnholt
