/*
 * Puts the game folder test under a time limit by handing it to AnswerWithin with the budget's
 * stall time.
 */
#include "HoldsGameWithin.h"

#include "AnswerWithin.h"
#include "GameFolder.h"

namespace varnholt {

std::optional<bool> HoldsGameWithin(const std::filesystem::path &folder, TimeBudget budget) {
    // The path is captured by copy because a look left behind can outlast the caller's `folder`.
    return AnswerWithin([folder] { return GameFolderPresent(folder); }, budget.stall);
}

} // namespace varnholt
