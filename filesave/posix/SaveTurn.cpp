#include "posix/SaveTurn.h"

#include "FileInUse.h"
#include "posix/FileIdentity.h"
#include "posix/FileLock.h"
#include "posix/StateFolder.h"

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varnholt {

SaveTurn::SaveTurn(Descriptor folder, std::string name, Descriptor lock)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_lock(std::move(lock)) {}

SaveTurn::SaveTurn(SaveTurn &&other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_name(std::exchange(other.m_name, {}))
    , m_lock(std::move(other.m_lock)) {}

namespace {

constexpr std::string_view kLockSuffix = ".lock";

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

// The lock files in `folder` other than `own`.
std::vector<std::string> OtherLocks(int folder, const std::string &own) {
    std::vector<std::string> names;
    Descriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *entries = listing.IsOpen() ? fdopendir(listing.Get()) : nullptr;
    if (entries == nullptr) {
        return names;
    }
    (void)listing.Release(); // closed with `entries`
    while (const dirent *entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.size() > kLockSuffix.size() && name.ends_with(kLockSuffix) && name != own) {
            names.emplace_back(name);
        }
    }
    closedir(entries);
    return names;
}

} // namespace

// Removed while still locked: a save waiting on it then finds it no longer
// named once it gets the lock, and takes the turn on a new one. The lock files
// that killed saves left go with it.
SaveTurn::~SaveTurn() {
    if (!m_lock.IsOpen()) {
        return;
    }
    unlinkat(m_folder.Get(), m_name.c_str(), 0);
    for (const std::string &name : OtherLocks(m_folder.Get(), m_name)) {
        RemoveIfStale(m_folder.Get(), name);
    }
}

std::optional<Failure> TakeSaveTurn(const struct stat &file, std::optional<SaveTurn> &turn) {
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
    const std::string name = FileKey(file) + std::string(kLockSuffix);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestLockWait;
    for (;;) {
        Descriptor lock(openat(state.folder.Get(), name.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                               0600));
        struct stat status {};
        if (!lock.IsOpen() || fstat(lock.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(state.folder.Get(), name, status)) {
                turn.emplace(std::move(state.folder), name, std::move(lock));
                return std::nullopt;
            }
            continue; // removed by the save whose turn just ended
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            return Failure{kInUseByAnotherProgram, FailureCode::InUse};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace varnholt
