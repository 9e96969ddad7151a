#include "posix/StateFolder.h"

#include "FileHandle.h"
#include "posix/FolderFlush.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;

fs::path HomeInUserDatabase() {
    if (const passwd *entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// Whether the folder at `path`, or the nearest folder above it that exists,
// belongs to root.
bool ComesToRoot(fs::path path) {
    for (;;) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0) {
            return status.st_uid == 0;
        }
        if (errno != ENOENT || !path.has_relative_path()) {
            return false;
        }
        path = path.parent_path();
    }
}

// An absolute path from the environment variable `name`, or nothing. Root's
// environment may be the player's (sudo -E): then it counts only where it
// leads to root's own folders, so that root never writes through the player's
// links nor applies the player's journals.
std::optional<fs::path> FromEnvironment(const char *name) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value != '/') {
        return std::nullopt;
    }
    if (geteuid() == 0 && !ComesToRoot(value)) {
        return std::nullopt;
    }
    return fs::path(value);
}

fs::path PathFromEnvironment() {
    if (auto state = FromEnvironment("XDG_STATE_HOME")) {
        return *state / "varnholt";
    }
    std::optional<fs::path> home = FromEnvironment("HOME");
    if (!home) {
        home = HomeInUserDatabase();
    }
    return *home / ".local" / "state" / "varnholt";
}

// Made once a run: the user database and, for root, the owners of the folders
// named are asked only again when the user or the variables change.
fs::path StateFolderPathOf(uid_t user) {
    struct Made {
        uid_t user;
        std::string state;
        std::string home;
        fs::path path;
    };
    static std::mutex guard;
    static std::optional<Made> made;
    const auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return value == nullptr ? std::string() : std::string(value);
    };
    const std::lock_guard<std::mutex> held(guard);
    if (!made || made->user != user || made->state != variable("XDG_STATE_HOME") ||
        made->home != variable("HOME")) {
        made = Made{user, variable("XDG_STATE_HOME"), variable("HOME"), PathFromEnvironment()};
    }
    return made->path;
}

} // namespace

fs::path StateFolderPath() {
    return StateFolderPathOf(geteuid());
}

StateFolder OpenStateFolder() {
    const uid_t user = geteuid();
    StateFolder state;
    state.path = StateFolderPathOf(user);
    state.folder = Descriptor(
        open(state.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!state.folder.IsOpen()) {
        struct stat link {};
        const bool isLink = (errno == ELOOP || errno == ENOTDIR) &&
                            lstat(state.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        state.problem = isLink ? "the folder is a link" : LastErrorText();
        return state;
    }
    struct stat status {};
    if (fstat(state.folder.Get(), &status) != 0) {
        state.problem = LastErrorText();
    } else if (status.st_uid != user) {
        state.problem = "the folder belongs to someone else";
    } else if ((status.st_mode & 0777) != kPrivateFolder) {
        state.problem = "the folder is not private";
    }
    if (!state.problem.empty()) {
        state.folder = Descriptor();
    }
    return state;
}

std::optional<std::string> MakeStateFolder(const fs::path &folder) {
    fs::path level;
    fs::path parent;
    for (const fs::path &part : folder) {
        parent = level;
        level /= part;
        if (mkdir(level.c_str(), kPrivateFolder) == 0) {
            if (auto failure = FlushFolderAt(parent)) {
                return failure;
            }
        } else if (errno != EEXIST) {
            return LastErrorText();
        }
    }
    return std::nullopt;
}

std::string FileKey(const struct stat &file) {
    return std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino);
}

} // namespace varnholt
