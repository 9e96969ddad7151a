#pragma once

#include "GamePlaces.h"
#include "RunUntil.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnholt {

struct GameSearchResult {
    // Each once, in the order of the places: Steam's libraries first.
    std::vector<std::filesystem::path> gameFolders;
    // Those of them that hold a radio menu.
    std::vector<std::filesystem::path> withMenu;
    // The Steam libraries and wine prefixes that exist, game or not, for the
    // player to start from when choosing by hand.
    std::vector<std::filesystem::path> roots;
};

// The game folders in the order to offer them: `remembered` first, then those
// holding a radio menu, then the rest, each group in the order of the places.
[[nodiscard]] std::vector<std::filesystem::path>
OrderedForChoosing(const GameSearchResult &result,
                   const std::optional<std::filesystem::path> &remembered);

// A dead mount or a sleeping network drive answers nothing and is given up
// before a player notices; a large library read cold from a slow disk goes on
// answering and is waited for, however slowly (the player sees the search go
// on meanwhile).
inline constexpr TimeBudget kRootTimeBudget{std::chrono::milliseconds(250), std::chrono::hours(1)};

inline constexpr std::chrono::milliseconds kAnsweringTold(50);

// Told as the walks of the places go, from the walks' own threads: a place
// given up on may still end, and tell it, after the search has returned.
struct SearchNews {
    // A place's walk has begun.
    std::function<void(const std::filesystem::path &place)> begun;
    // It still answers: told as its walk makes steps, at most every
    // kAnsweringTold, so that a place at work is never taken for one stuck.
    std::function<void(const std::filesystem::path &place)> answering;
    // It has ended, with the game folders it found (and of those, the ones
    // holding a menu).
    std::function<void(const std::filesystem::path &place, const GameSearchResult &found)> ended;
};

// Looks for installed copies of the game. Every root is read on a thread of
// its own and given up as `budget` says (Steam's lists of libraries and the
// folders for drives first, then the lists of the drives' Steam folders when
// drives are mounted, then the libraries and prefixes); only folders are read,
// and of files only Steam's libraryfolders.vdf.
[[nodiscard]] GameSearchResult SearchForGame(const GamePlaces &places,
                                             TimeBudget budget = kRootTimeBudget,
                                             std::shared_ptr<const SearchNews> news = nullptr);

} // namespace varnholt
