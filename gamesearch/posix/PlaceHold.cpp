#include "PlaceHold.h"

#include "posix/PlaceLocks.h"
#include "posix/StateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kPrivateFolder = 0700;

Descriptor OpenPrivateFolder(const fs::path &folder) {
    (void)::mkdir(folder.c_str(), kPrivateFolder);
    Descriptor open(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!open.IsOpen() || ::fstat(open.Get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 0777) != kPrivateFolder) {
        return Descriptor();
    }
    return open;
}

// The locks this process holds, each with the number of its holds; taken and
// let go under one mutex, so that a place's last hold let go on one thread and
// its next taken on another never see each other's lock as another process's.
// A process forked from one that held locks holds none of them.
struct Held {
    int descriptor;
    int holds;
    pid_t holder;
};
std::mutex heldLock;
std::map<std::string, Held> held;

} // namespace

Descriptor OpenPlaceLockFolder() {
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        // Root's environment may be the player's (sudo -E): a folder of
        // someone else's is not written into.
        struct stat status {};
        if (::stat(runtime, &status) == 0 && status.st_uid == ::geteuid()) {
            return OpenPrivateFolder(fs::path(runtime) / "varnholt");
        }
    }
    if (MakeStateFolder(StateFolderPath())) {
        return Descriptor();
    }
    return std::move(OpenStateFolder().folder);
}

std::string PlaceLockName(const fs::path &place) {
    // FNV-1a: the same name from every build, and short enough for any folder.
    std::uint64_t digest = 14695981039346656037ULL;
    const fs::path normal = place.lexically_normal();
    for (const char byte : normal.native()) {
        digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = "place-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += kDigits[(digest >> shift) & 0xf];
    }
    return name + ".lock";
}

void PlaceHold::Release() {
    if (m_key.empty()) {
        return;
    }
    const std::lock_guard hold(heldLock);
    if (const auto lock = held.find(m_key);
        lock != held.end() && lock->second.holder == ::getpid() && --lock->second.holds == 0) {
        ::close(lock->second.descriptor);
        held.erase(lock);
    }
    m_key.clear();
}

std::optional<PlaceHold> HoldPlace(const fs::path &place) {
    std::string key = PlaceLockName(place);
    const std::lock_guard hold(heldLock);
    if (const auto lock = held.find(key); lock != held.end()) {
        if (lock->second.holder == ::getpid()) {
            ++lock->second.holds;
            return PlaceHold(std::move(key));
        }
        held.erase(lock);
    }
    const Descriptor folder = OpenPlaceLockFolder();
    if (!folder.IsOpen()) {
        return PlaceHold();
    }
    Descriptor lock(::openat(folder.Get(), key.c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!lock.IsOpen()) {
        return PlaceHold();
    }
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        return PlaceHold();
    }
    held.emplace(key, Held{lock.Release(), 1, ::getpid()});
    return PlaceHold(std::move(key));
}

} // namespace varnholt
