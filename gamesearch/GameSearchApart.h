#pragma once

#include "GamePlaces.h"
#include "GameSearch.h"
#include "RunUntil.h"
#include "WorkApart.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

namespace varnholt {

// What the search apart found.
struct FoundApart {
    // The remembered folder looked at, if any.
    std::optional<std::filesystem::path> remembered;
    // Whether the remembered folder holds the game; nothing when there is none
    // or it did not answer within the stall limit.
    std::optional<bool> rememberedHoldsGame;
    // The search's findings; none once the remembered folder holds the game.
    GameSearchResult search;
};

// The look at the remembered folder and the search of every place, done apart
// from the program (WorkApart), so that neither a stuck look nor the search's
// threads can keep the program from ending; started as early as the program
// can, and read when the window needs it.
class GameSearchApart {
public:
    [[nodiscard]] static GameSearchApart Start(GamePlaces places,
                                               std::optional<std::filesystem::path> remembered,
                                               TimeBudget budget = kRootTimeBudget);

    // Reads what the search tells until `until`, or until the search is over:
    // whether it is (the remembered folder holds the game, or every place was
    // walked or given up on). A place given up on may still tell copies
    // later, read by the next calls.
    [[nodiscard]] bool Follow(std::chrono::steady_clock::time_point until);

    // What was found so far.
    [[nodiscard]] const FoundApart &Found() const { return m_found; }
    // The places still being walked.
    [[nodiscard]] const std::vector<std::filesystem::path> &LookingIn() const { return m_looking; }

    // Whether the player may be given what was found: the search is over, and
    // it found a copy, or walks no place any more, or the places it gave up
    // on have had a disk's time to spin up and answer after all and none of
    // them answered within the stall limit (a slow disk that keeps answering
    // is waited for, however long its walk takes).
    [[nodiscard]] bool Settled() const;

    // Follows the search until it is over, however long a place that keeps
    // answering takes.
    [[nodiscard]] FoundApart Wait();

private:
    GameSearchApart(std::optional<WorkApart> work, std::chrono::milliseconds stall)
        : m_work(std::move(work))
        , m_stall(stall) {}

    // Nothing when no process or thread could be had.
    std::optional<WorkApart> m_work;
    FoundApart m_found;
    // The copies told before the round's findings came in the order of the places.
    std::vector<std::filesystem::path> m_toldEarlier;
    std::vector<std::filesystem::path> m_looking;
    // When each of them was last heard from.
    std::vector<std::chrono::steady_clock::time_point> m_heardAt;
    std::chrono::milliseconds m_stall;
    bool m_over = false;
    std::chrono::steady_clock::time_point m_overAt;
    // A disk that has spun down takes this long, at most, to answer.
    static constexpr std::chrono::seconds kSpinUp{10};
};

} // namespace varnholt
