#pragma once

#include "RunUntil.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Whether `folder` holds the game, by the game folder test; nothing when it
// did not answer within `budget`'s stall time, as a share that has stopped
// answering does; the look is then left behind as AnswerWithin says.
[[nodiscard]] std::optional<bool> HoldsGameWithin(const std::filesystem::path &folder,
                                                  TimeBudget budget);

} // namespace varnholt
