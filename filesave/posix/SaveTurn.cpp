#include "posix/SaveTurn.h"

#include "FileInUse.h"
#include "posix/FileIdentity.h"
#include "posix/FileLock.h"
#include "posix/FolderNames.h"
#include "posix/OncePerRun.h"
#include "posix/StateFolder.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varnholt {

SaveTurn::SaveTurn(Descriptor folder)
    : m_folder(std::move(folder)) {}

SaveTurn::SaveTurn(SaveTurn &&other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_names(std::exchange(other.m_names, {}))
    , m_locks(std::exchange(other.m_locks, {}))
    , m_cleansUp(std::exchange(other.m_cleansUp, false)) {}

namespace {

constexpr std::string_view kLockSuffix = ".lock";

// The lock file of the saves of `name` in the folder with status `folder`. A
// name too long to fit is named by a digest of it (64-bit FNV-1a): two names
// that shared one would only take turns with each other.
std::string NameLock(const struct stat &folder, const std::string &name) {
    const std::string prefix = FileKey(folder) + "-";
    if (prefix.size() + name.size() + kLockSuffix.size() <= NAME_MAX) {
        return prefix + name + std::string(kLockSuffix);
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return prefix + std::to_string(hash) + std::string(kLockSuffix);
}

// Removes `name` in `folder` if it is a lock file that no save holds: one that
// a killed save left. Taken first, as a turn is, so that a save that opened it
// meanwhile finds it no longer named and makes a new one.
void RemoveIfStale(int folder, const std::string &name) {
    struct stat seen {};
    if (fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) {
        return;
    }
    Descriptor lock(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (lock.IsOpen() && fstat(lock.Get(), &status) == 0 && SameFile(status, seen) &&
        flock(lock.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, status)) {
        unlinkat(folder, name.c_str(), 0);
    }
}

enum class Lock { Held, Kept, Unusable };

// Takes the lock file `name` in the state folder open as `state` once no other
// save holds it, waiting until `giveUp`.
Lock TakeLock(int state, const std::string &name, std::chrono::steady_clock::time_point giveUp,
              Descriptor &held) {
    for (;;) {
        Descriptor lock(openat(state, name.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                               0600));
        struct stat status {};
        if (!lock.IsOpen() || fstat(lock.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return Lock::Unusable;
        }
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(state, name, status)) {
                held = std::move(lock);
                return Lock::Held;
            }
            continue; // removed by the save whose turn just ended
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return Lock::Unusable;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return Lock::Kept;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// Removed while still locked: a save waiting on one then finds it no longer
// named once it gets the lock, and takes the turn on a new one. The lock files
// that killed saves left go with the first turn that ends in a run: a save
// killed meanwhile by another program of this user's leaves one more small
// file, which the next run removes.
SaveTurn::~SaveTurn() {
    if (!m_folder.IsOpen()) {
        return;
    }
    for (const std::string &name : m_names) {
        unlinkat(m_folder.Get(), name.c_str(), 0);
    }
    if (!m_cleansUp) {
        return;
    }
    const std::optional<std::vector<std::string>> names = NamesIn(m_folder.Get());
    for (const std::string &name : names.value_or(std::vector<std::string>{})) {
        if (name.size() > kLockSuffix.size() && name.ends_with(kLockSuffix)) {
            RemoveIfStale(m_folder.Get(), name);
        }
    }
}

std::optional<Failure> TakeSaveTurn(int folder, const std::string &name, const struct stat &file,
                                    std::optional<SaveTurn> &turn) {
    struct stat holder {};
    if (fstat(folder, &holder) != 0) {
        return std::nullopt;
    }
    StateFolder state = OpenStateFolder();
    if (!state.folder.IsOpen()) { // made by the first save
        if (const std::optional<std::string> notMade = MakeStateFolder(state.path)) {
            return std::nullopt;
        }
        state = OpenStateFolder();
    }
    if (!state.folder.IsOpen()) {
        return std::nullopt;
    }
    std::vector<std::string> names{NameLock(holder, name)};
    if (file.st_nlink > 1) {
        names.push_back(FileKey(file) + std::string(kLockSuffix));
    }
    SaveTurn taken(std::move(state.folder));
    const auto giveUp = std::chrono::steady_clock::now() + kLongestLockWait;
    for (const std::string &lockName : names) {
        Descriptor held;
        const Lock lock = TakeLock(taken.m_folder.Get(), lockName, giveUp, held);
        if (lock == Lock::Kept) {
            return Failure{kInUseByAnotherProgram, FailureCode::InUse};
        }
        if (lock == Lock::Unusable) {
            break;
        }
        taken.m_names.push_back(lockName);
        taken.m_locks.push_back(std::move(held));
    }
    if (taken.m_locks.empty()) {
        return std::nullopt;
    }
    // The lock files of each state folder are cleaned up once a run.
    static OncePerRun cleaned;
    taken.m_cleansUp = cleaned.First(state.path);
    turn.emplace(std::move(taken));
    return std::nullopt;
}

} // namespace varnholt
