#pragma once

#include "GamePlaces.h"
#include "GameSearch.h"
#include "RunUntil.h"
#include "WorkApart.h"

#include <filesystem>
#include <optional>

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

    // Waits for what was found, at most as long as the search itself may take.
    [[nodiscard]] FoundApart Wait();

private:
    GameSearchApart(std::optional<WorkApart> work, std::optional<std::filesystem::path> remembered,
                    TimeBudget budget)
        : m_work(std::move(work))
        , m_remembered(std::move(remembered))
        , m_budget(budget) {}

    // Nothing when no process or thread could be had.
    std::optional<WorkApart> m_work;
    std::optional<std::filesystem::path> m_remembered;
    TimeBudget m_budget;
};

} // namespace varnholt
