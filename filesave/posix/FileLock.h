#pragma once

#include "FailureCode.h"
#include "LockWait.h"

#include <chrono>
#include <optional>

namespace varnholt {

// How long a save waits for the lock on the file it replaces. Anyone who may
// read a file may lock it too, so that lock is never required: a program that
// locks the file for the moment it writes it gets its turn, and one that keeps
// it holds the save up no longer than this.
inline constexpr std::chrono::milliseconds kBriefLockWait{250};

// Takes the exclusive lock on the open `file`. Nothing once it is held; else
// why not: kInUseByAnotherProgram and FailureCode::InUse when it stayed taken
// for kLongestLockWait.
[[nodiscard]] std::optional<Failure> LockInTurn(int file);

// Takes the exclusive lock on the open `file` if it comes free within `wait`;
// whether it was taken.
[[nodiscard]] bool LockWithin(int file, std::chrono::milliseconds wait);

} // namespace varnholt
