#pragma once

#include "GamePlaces.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace varnholt {

struct GameSearchResult {
    // Each once, in the order of the places: Steam's libraries first.
    std::vector<std::filesystem::path> gameFolders;
    // The Steam libraries and wine prefixes that exist, game or not, for the
    // player to start from when choosing by hand.
    std::vector<std::filesystem::path> roots;
};

// Long enough for a large library read cold from a local disk; short enough
// that a dead mount or a sleeping network drive holds up nothing a player notices.
inline constexpr std::chrono::milliseconds kRootTimeBudget{400};

// Looks for installed copies of the game. Every root is read on a thread of
// its own and given up after `budget` (Steam's lists of libraries first, then
// the libraries and prefixes); only folders are read, and of files only
// Steam's libraryfolders.vdf.
[[nodiscard]] GameSearchResult SearchForGame(const GamePlaces &places,
                                             std::chrono::milliseconds budget = kRootTimeBudget);

} // namespace varnholt
