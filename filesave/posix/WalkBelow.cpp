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
    const auto shown = [&base](const fs::path &where) { return ShownPath(where, base).string(); };
    Descriptor folder(open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        return Stopped(LastErrorText());
    }
    fs::path reached = base;
    std::deque<std::string> rest;
    for (const fs::path &part : relative) {
        rest.push_back(part.string());
    }
    bool followedLink = false;
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name.empty() || name == ".") {
            continue;
        }
        const bool last = rest.empty();
        // Opened, not merely looked up: what is checked below is then the very
        // entry that is used.
        Descriptor entry(openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.IsOpen()) {
            if (errno != ENOENT) {
                return Stopped(LastErrorText());
            }
            if (last) {
                WalkedPath walked;
                walked.folder = std::move(folder);
                walked.name = name;
                walked.reached = reached / name;
                return walked;
            }
            if (followedLink) {
                fs::path missing = reached / name;
                for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
                    missing /= rest[i];
                }
                return Stopped("it is a link into the folder " + shown(missing) +
                                   ", which does not exist",
                               true);
            }
            return Stopped(LastErrorText(), true);
        }
        struct stat status {};
        if (fstat(entry.Get(), &status) != 0) {
            return Stopped(LastErrorText());
        }
        if (S_ISLNK(status.st_mode)) {
            if (!MayFollowLinkOf(status.st_uid)) {
                return Stopped("the link " + shown(reached / name) + " belongs to " +
                               UserName(status.st_uid) +
                               ", neither to you nor to root, so it is not followed");
            }
            if (++links > kMostLinks) {
                return Stopped("its links lead round in a loop");
            }
            // Some links, such as /proc/self/fd/1, lead to their file without
            // naming it; the system's own look-up says what they lead to. Only
            // for the message: nothing is opened through it.
            struct stat aimed {};
            if (fstatat(folder.Get(), name.c_str(), &aimed, 0) == 0 && !S_ISREG(aimed.st_mode) &&
                !S_ISDIR(aimed.st_mode)) {
                WalkedPath walked = Stopped("it is not a regular file");
                walked.notRegular = true;
                return walked;
            }
            std::string target;
            if (auto failure = ReadLink(entry.Get(), target)) {
                return Stopped(*failure);
            }
            const fs::path aim(target);
            if (aim.is_absolute()) {
                folder = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!folder.IsOpen()) {
                    return Stopped(LastErrorText());
                }
                reached = "/";
            }
            std::vector<std::string> parts;
            for (const fs::path &part : aim.relative_path()) {
                parts.push_back(part.string());
            }
            rest.insert(rest.begin(), parts.begin(), parts.end());
            followedLink = true;
            continue;
        }
        if (last) {
            WalkedPath walked;
            walked.folder = std::move(folder);
            walked.name = name;
            walked.reached = reached / name;
            walked.exists = true;
            walked.status = status;
            return walked;
        }
        if (!S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return Stopped(LastErrorText(), true);
        }
        folder = std::move(entry);
        reached /= name;
    }
    return Stopped("the path names no file");
}

} // namespace varnholt
