/*
 * Takes an exclusive flock by polling until a deadline, and turns the outcome into a Failure for
 * one caller and a plain yes or no for the other.
 */
#include "posix/FileLock.h"

#include "FileHandle.h"
#include "FileInUse.h"

#include <cerrno>
#include <thread>

#include <sys/file.h>

namespace varnholt {

namespace {

enum class Locked { Held, Taken, Failed };

Locked LockFor(int file, std::chrono::milliseconds wait) {
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // LOCK_NB makes flock return at once; a blocking call could outlast the deadline.
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            return Locked::Held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return Locked::Failed;
        }
        // Checked only after a try, so a wait of zero still tries once.
        if (std::chrono::steady_clock::now() >= giveUp) {
            return Locked::Taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

std::optional<Failure> LockInTurn(int file) {
    switch (LockFor(file, kLongestLockWait)) {
    case Locked::Held:
        return std::nullopt;
    case Locked::Taken:
        return Failure{kInUseByAnotherProgram, FailureCode::InUse};
    case Locked::Failed:
        break;
    }
    return LastFailure();
}

bool LockWithin(int file, std::chrono::milliseconds wait) {
    return LockFor(file, wait) == Locked::Held;
}

} // namespace varnholt
