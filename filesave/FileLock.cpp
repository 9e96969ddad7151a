/*
 * Polls for an exclusive flock until a deadline, since a blocking flock has no time limit of its
 * own.
 */
#include "FileLock.h"

#include "FileHandle.h"
#include "FileInUse.h"

#include <cerrno>
#include <thread>

#include <sys/file.h>

namespace varnholt {

std::optional<Failure> LockInTurn(int file) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestLockWait;
    for (;;) {
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            return std::nullopt;
        }
        // A lock held elsewhere or a signal means another try; other errors will not pass by
        // waiting.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return LastFailure();
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return Failure{kInUseByAnotherProgram, FailureCode::InUse};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace varnholt
