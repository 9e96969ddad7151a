#include "FollowLinks.h"

#include "FileHandle.h"
#include "ShownPath.h"

#ifndef _WIN32
#include <cerrno>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnholt {

#ifdef _WIN32

LinkTarget FollowLinks(const std::filesystem::path &path, const std::filesystem::path &) {
    return {path, std::nullopt};
}

#else

namespace {

namespace fs = std::filesystem;

// As many links in a row as Linux follows before it reports a loop.
constexpr int kMostLinks = 40;

std::string UserName(uid_t user) {
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return "user " + std::string(found->pw_name);
    }
    return "user id " + std::to_string(user);
}

} // namespace

LinkTarget FollowLinks(const fs::path &path, const fs::path &gameFolder) {
    const auto shown = [&gameFolder](const fs::path &where) {
        return ShownPath(where, gameFolder).string();
    };
    fs::path current = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat entry {};
        if (lstat(current.c_str(), &entry) != 0) {
            if (errno != ENOENT) {
                return {{}, LastErrorText()};
            }
            // Missing, so the save creates it: its folder must be there. The
            // menu's own folder always is; a dangling link's may not be.
            std::error_code error;
            if (!fs::is_directory(current.parent_path(), error)) {
                return {{},
                        "it is a link into the folder " + shown(current.parent_path()) +
                            ", which does not exist"};
            }
            return {current, std::nullopt};
        }
        if (!S_ISLNK(entry.st_mode)) {
            return {current, std::nullopt};
        }
        if (entry.st_uid != geteuid() && entry.st_uid != 0) {
            return {{},
                    "the link " + shown(current) + " belongs to " + UserName(entry.st_uid) +
                        ", neither to you nor to root, so it is not followed"};
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            return {{}, error.message()};
        }
        // Relative to the link's folder as reached, as the system resolves it:
        // working out ".." here could lead elsewhere when a folder is a link.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return {{}, "its links lead round in a loop"};
}

#endif

} // namespace varnholt
