#include "posix/WalkBelow.h"

#include "FileHandle.h"
#include "ShownPath.h"
#include "posix/FolderFlush.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

// A link is safe to follow when the running user or root made it: neither can
// be used by a third user to point this user's save elsewhere.
bool MayFollowLinkOf(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

std::optional<std::string> ReadLink(int link, std::string &target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlinkat(link, "", buffer.data(), buffer.size());
        if (length < 0) {
            return LastErrorText();
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

WalkedPath Stopped(std::string problem, bool folderMissing = false,
                   FailureCode code = FailureCode::Other) {
    WalkedPath walked;
    walked.problem = std::move(problem);
    walked.folderMissing = folderMissing;
    walked.code = code;
    return walked;
}

std::deque<std::string> NamesOf(const fs::path &relative) {
    std::deque<std::string> names;
    for (const fs::path &part : relative) {
        names.push_back(part.string());
    }
    return names;
}

// Where a walk stands: the folder reached, open, and the names still to be
// looked up in it, the targets of the links met spliced in ahead of the rest.
struct Walk {
    const fs::path &base;
    const fs::path &relative;
    Descriptor folder;
    fs::path reached;
    std::deque<std::string> rest;
    MissingFolders missing;
    bool followedLink = false;
    int links = 0;
    // How many names at the front of `rest` came from links' targets.
    std::size_t linkNames = 0;
    // The path's own names walked so far, to name a folder it cannot make.
    fs::path own;

    [[nodiscard]] std::string Shown(const fs::path &where) const {
        return ShownPath(where, base).string();
    }
    // Whether the name being looked up leads to one of the path's own
    // folders, which the walk may make, rather than to its last name.
    [[nodiscard]] bool AtOwnFolder() const {
        return missing == MissingFolders::Make && rest.size() > linkNames;
    }
};

// The path's own folder being looked up cannot be one: what is there is not a
// folder, or a link that leads to none.
WalkedPath InTheWay(const Walk &walk) {
    return Stopped("the folder " + walk.own.string() +
                       " could not be created: a file of that name is in the way",
                   true);
}

// A link met at one of the path's own folders was not followed: where a
// folder of the path is missing by its name, the save was on its way to make
// it, and the refusal is told as that folder's.
WalkedPath NotFollowedToMake(const Walk &walk, WalkedPath stopped) {
    fs::path level;
    for (const fs::path &part : walk.relative.parent_path()) {
        level /= part;
        std::error_code error;
        if (!fs::is_directory(walk.base / level, error)) {
            stopped.problem =
                "the folder " + level.string() + " could not be created (" + *stopped.problem + ")";
            break;
        }
    }
    return stopped;
}

// Makes the path's own folder `name`, missing in the folder reached, and
// flushes that folder; nothing once it is there (made by another meanwhile
// too), else why not.
std::optional<WalkedPath> MakeFolder(const Walk &walk, const std::string &name) {
    if (mkdirat(walk.folder.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        const Failure failure = LastFailure();
        return Stopped("the folder " + walk.own.string() + " could not be created (" +
                           failure.reason + ")",
                       true, failure.code);
    }
    if (auto failure = FlushFolder(walk.folder.Get())) {
        return Stopped("the folders just made could not be flushed to disk (" + *failure + ")");
    }
    return std::nullopt;
}

// The walk's end at `name` in the folder reached; `status` is what is there,
// or nothing when the name is missing.
WalkedPath Arrived(Walk &walk, const std::string &name, const struct stat *status) {
    WalkedPath walked;
    walked.folder = std::move(walk.folder);
    walked.name = name;
    walked.reached = walk.reached / name;
    if (status != nullptr) {
        walked.exists = true;
        walked.status = *status;
    }
    return walked;
}

// `name` is missing, as errno still says: as the last name, a file still to be
// made; otherwise a missing folder, named in full when a link led into it, as
// the system's words would name only the link.
WalkedPath Missing(Walk &walk, const std::string &name) {
    if (walk.rest.empty()) {
        return Arrived(walk, name, nullptr);
    }
    if (walk.followedLink) {
        fs::path missing = walk.reached / name;
        for (std::size_t i = 0; i + 1 < walk.rest.size(); ++i) {
            missing /= walk.rest[i];
        }
        return Stopped(
            "it is a link into the folder " + walk.Shown(missing) + ", which does not exist", true);
    }
    return Stopped(LastErrorText(), true);
}

// Follows the link `name`, open as `link` with `status`: its target's names
// come next, from the root when it is absolute. Nothing when the walk goes
// on; else why it stopped.
std::optional<WalkedPath> FollowLink(Walk &walk, const std::string &name, const Descriptor &link,
                                     const struct stat &status) {
    if (!MayFollowLinkOf(status.st_uid)) {
        return Stopped("the link " + walk.Shown(walk.reached / name) + " belongs to " +
                       UserName(status.st_uid) +
                       ", neither to you nor to root, so it is not followed");
    }
    if (++walk.links > kMostLinks) {
        return Stopped("its links lead round in a loop");
    }
    // Some links, such as /proc/self/fd/1, lead to their file without naming
    // it; the system's own look-up says what they lead to. Only for the
    // message: nothing is opened through it.
    struct stat aimed {};
    if (fstatat(walk.folder.Get(), name.c_str(), &aimed, 0) == 0 && !S_ISREG(aimed.st_mode) &&
        !S_ISDIR(aimed.st_mode)) {
        WalkedPath walked = Stopped("it is not a regular file");
        walked.notRegular = true;
        return walked;
    }
    std::string target;
    if (auto failure = ReadLink(link.Get(), target)) {
        return Stopped(*failure);
    }
    const fs::path aim(target);
    if (aim.is_absolute()) {
        walk.folder = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!walk.folder.IsOpen()) {
            return Stopped(LastErrorText());
        }
        walk.reached = "/";
    }
    std::vector<std::string> parts;
    for (const fs::path &part : aim.relative_path()) {
        parts.push_back(part.string());
    }
    walk.rest.insert(walk.rest.begin(), parts.begin(), parts.end());
    walk.linkNames += parts.size();
    walk.followedLink = true;
    return std::nullopt;
}

// Cleared once the kernel has said it has no openat2, or that the process may
// not call it (a container's seccomp filter answers EPERM or ENOSYS): asking
// again at every walk would only add a failing call.
std::atomic<bool> g_lookUpInOneCall{true};

// The folders of `path` looked up by the kernel in one call that refuses
// every link on the way, from `from`; `beneath` keeps it below that folder.
// Opened for reading, so that the folder can be flushed and listed without
// another open.
Descriptor LookUpWithoutLinks(int from, const fs::path &path, bool beneath) {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | (beneath ? RESOLVE_BENEATH : 0);
    Descriptor folder(static_cast<int>(syscall(SYS_openat2, from, path.c_str(), &how, sizeof how)));
    if (!folder.IsOpen() && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) {
        g_lookUpInOneCall.store(false, std::memory_order_relaxed);
    }
    return folder;
}

// The walk in one look-up of the folders, refusing every link: where nothing
// on the way is a link, the walk name by name would reach the very same
// folder, and no owner rule can apply. The whole path is tried first; where
// the base itself has a link in it (a library reached through ~/.steam/steam),
// which the walk follows as the system does, the folders below it. Nothing
// when the look-up failed for any reason (a link below the base, a missing
// folder, no openat2, a folder that may not be read): the walk name by name
// then finds and says what is there.
std::optional<WalkedPath> WalkWithoutLinks(const fs::path &base, const fs::path &relative) {
    const fs::path folders = relative.parent_path();
    const std::string name = relative.filename().string();
    if (!g_lookUpInOneCall.load(std::memory_order_relaxed) || folders.empty() || name.empty() ||
        name == "." || name == "..") {
        return std::nullopt;
    }
    Descriptor folder = LookUpWithoutLinks(AT_FDCWD, base / folders, false);
    if (!folder.IsOpen() && errno == ELOOP && g_lookUpInOneCall.load(std::memory_order_relaxed)) {
        const Descriptor start(
            open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (start.IsOpen()) {
            folder = LookUpWithoutLinks(start.Get(), folders, true);
        }
    }
    if (!folder.IsOpen()) {
        return std::nullopt;
    }
    struct stat status {};
    const bool exists = fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if ((!exists && errno != ENOENT) || (exists && S_ISLNK(status.st_mode))) {
        return std::nullopt;
    }
    WalkedPath walked;
    walked.folder = std::move(folder);
    walked.folderReadable = true;
    walked.name = name;
    walked.reached = base / relative;
    if (exists) {
        walked.exists = true;
        walked.status = status;
    }
    return walked;
}

} // namespace

std::string UserName(uid_t user) {
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return "user " + std::string(found->pw_name);
    }
    return "user id " + std::to_string(user);
}

WalkedPath WalkBelow(const fs::path &base, const fs::path &relative, MissingFolders missing) {
    if (std::optional<WalkedPath> walked = WalkWithoutLinks(base, relative)) {
        return std::move(*walked);
    }
    Descriptor start(open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.IsOpen()) {
        return Stopped(LastErrorText());
    }
    Walk walk{base, relative, std::move(start), base, NamesOf(relative), missing, false, 0, 0, {}};
    while (!walk.rest.empty()) {
        const std::string name = std::move(walk.rest.front());
        walk.rest.pop_front();
        const bool fromLink = walk.linkNames > 0;
        if (fromLink) {
            --walk.linkNames;
        }
        if (name.empty() || name == ".") {
            continue;
        }
        if (!fromLink) {
            walk.own /= name;
        }
        const bool atOwnFolder = walk.AtOwnFolder();
        // Opened, not merely looked up: what is checked below is then the very
        // entry that is used.
        Descriptor entry(openat(walk.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.IsOpen() && errno == ENOENT && atOwnFolder) {
            if (fromLink) {
                return InTheWay(walk);
            }
            if (std::optional<WalkedPath> notMade = MakeFolder(walk, name)) {
                return std::move(*notMade);
            }
            entry = Descriptor(
                openat(walk.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!entry.IsOpen()) {
            return errno == ENOENT ? Missing(walk, name) : Stopped(LastErrorText());
        }
        struct stat status {};
        if (fstat(entry.Get(), &status) != 0) {
            return Stopped(LastErrorText());
        }
        if (S_ISLNK(status.st_mode)) {
            if (std::optional<WalkedPath> stopped = FollowLink(walk, name, entry, status)) {
                if (atOwnFolder) {
                    return stopped->notRegular ? InTheWay(walk)
                                               : NotFollowedToMake(walk, std::move(*stopped));
                }
                return std::move(*stopped);
            }
            continue;
        }
        if (walk.rest.empty()) {
            return Arrived(walk, name, &status);
        }
        if (!S_ISDIR(status.st_mode)) {
            if (atOwnFolder) {
                return InTheWay(walk);
            }
            errno = ENOTDIR;
            return Stopped(LastErrorText(), true);
        }
        walk.folder = std::move(entry);
        walk.reached /= name;
    }
    return Stopped("the path names no file");
}

} // namespace varnholt
