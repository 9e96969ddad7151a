#pragma once

#include <chrono>

namespace varnholt {

// The longest wait for a file that only this user's own saves hold, each for
// the few milliseconds a save takes: after this long the holder is stuck, and
// the wait ends. On POSIX they hold it by a lock; on Windows a file held open
// without any sharing is waited out as long.
inline constexpr std::chrono::milliseconds kLongestLockWait{2000};

} // namespace varnholt
