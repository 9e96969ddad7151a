#pragma once

#include <filesystem>

namespace varnholt {

// `path` as the player sees it in a message: relative to the game's folder
// when it lies inside it (as every path is when the program runs in the game's
// folder), otherwise as it stands, with "." and ".." worked out.
[[nodiscard]] std::filesystem::path ShownPath(const std::filesystem::path &path,
                                              const std::filesystem::path &gameFolder);

} // namespace varnholt
