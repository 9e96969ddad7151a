#pragma once

#include "RunUntil.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Whether `folder` holds the game, by the game folder test; nothing when it
// did not answer within `budget`'s stall time, as a share that has stopped
// answering does. The look is left behind then, and nothing waits for it, not
// even the end of the program: on Linux it is made by a child process, since a
// thread stuck in a dead FUSE or network mount cannot be killed and would keep
// the whole process from ending.
[[nodiscard]] std::optional<bool> HoldsGameWithin(const std::filesystem::path &folder,
                                                  TimeBudget budget);

} // namespace varnholt
