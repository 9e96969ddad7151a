#pragma once

#include "GamePlaces.h"
#include "RunUntil.h"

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

// A dead mount or a sleeping network drive answers nothing and is given up
// before a player notices; a large library read cold from a slow disk goes on
// answering and is waited for, within reason.
inline constexpr TimeBudget kRootTimeBudget{std::chrono::milliseconds(250),
                                            std::chrono::milliseconds(3000)};

// Looks for installed copies of the game. Every root is read on a thread of
// its own and given up as `budget` says (Steam's lists of libraries first, then
// the libraries and prefixes); only folders are read, and of files only
// Steam's libraryfolders.vdf.
[[nodiscard]] GameSearchResult SearchForGame(const GamePlaces &places,
                                             TimeBudget budget = kRootTimeBudget);

} // namespace varnholt
