#include "posix/WalkBelow.h"

#include "FileHandle.h"
#include "ShownPath.h"

#include <cerrno>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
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

WalkedPath Stopped(std::string problem, bool folderMissing = false) {
    WalkedPath walked;
    walked.problem = std::move(problem);
    walked.folderMissing = folderMissing;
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
    Descriptor folder;
    fs::path reached;
    std::deque<std::string> rest;
    bool followedLink = false;
    int links = 0;

    [[nodiscard]] std::string Shown(const fs::path &where) const {
        return ShownPath(where, base).string();
    }
};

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
    walk.followedLink = true;
    return std::nullopt;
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

WalkedPath WalkBelow(const fs::path &base, const fs::path &relative) {
    Descriptor start(open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.IsOpen()) {
        return Stopped(LastErrorText());
    }
    Walk walk{base, std::move(start), base, NamesOf(relative)};
    while (!walk.rest.empty()) {
        const std::string name = std::move(walk.rest.front());
        walk.rest.pop_front();
        if (name.empty() || name == ".") {
            continue;
        }
        // Opened, not merely looked up: what is checked below is then the very
        // entry that is used.
        Descriptor entry(openat(walk.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.IsOpen()) {
            return errno == ENOENT ? Missing(walk, name) : Stopped(LastErrorText());
        }
        struct stat status {};
        if (fstat(entry.Get(), &status) != 0) {
            return Stopped(LastErrorText());
        }
        if (S_ISLNK(status.st_mode)) {
            if (std::optional<WalkedPath> stopped = FollowLink(walk, name, entry, status)) {
                return std::move(*stopped);
            }
            continue;
        }
        if (walk.rest.empty()) {
            return Arrived(walk, name, &status);
        }
        if (!S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return Stopped(LastErrorText(), true);
        }
        walk.folder = std::move(entry);
        walk.reached /= name;
    }
    return Stopped("the path names no file");
}

} // namespace varnholt
