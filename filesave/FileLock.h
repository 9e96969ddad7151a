#pragma once

#include "FailureCode.h"

#include <chrono>
#include <optional>

namespace varnholt {

// Saves of one file take turns through an exclusive lock on it, held for the
// few milliseconds a save takes. Anyone who may read a file may also lock it,
// so waiting for the lock for good would let another user, or a stuck
// program, hang the window: after this long, the wait ends.
inline constexpr std::chrono::milliseconds kLongestLockWait{2000};

// Takes the exclusive lock on the open `file`. Nothing once it is held; else
// why not: kInUseByAnotherProgram and FailureCode::InUse when it stayed taken
// for kLongestLockWait.
[[nodiscard]] std::optional<Failure> LockInTurn(int file);

} // namespace varnholt
