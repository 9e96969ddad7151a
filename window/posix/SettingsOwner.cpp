/*
 * Walks from the settings file up through its folders, comparing each owner with the effective
 * user, until one place decides.
 */
#include "SettingsOwner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace varnholt {

namespace {

QString UserName(uid_t uid) {
    passwd entry{};
    passwd *found = nullptr;
    std::array<char, 4096> buffer{};
    // An unknown uid also returns 0, but leaves found null; the name points into buffer, so it is
    // copied before returning.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QStringLiteral("user %1").arg(uid);
}

} // namespace

std::optional<ForeignSettings> ForeignSettingsPlace(const std::filesystem::path &settingsFile) {
    const uid_t runner = geteuid();
    // The file itself, then each folder up to the first that exists: that one
    // would hold whatever a write makes.
    for (std::filesystem::path place = settingsFile; !place.empty(); place = place.parent_path()) {
        struct stat status {};
        if (stat(place.c_str(), &status) == 0) {
            if (status.st_uid == runner) {
                // The runner's own file does not settle it: its folder is checked too, so such a
                // file in root's folder still counts as foreign.
                if (place != settingsFile) {
                    return std::nullopt;
                }
                continue;
            }
            return ForeignSettings{place, UserName(status.st_uid), status.st_uid == 0,
                                   UserName(runner)};
        }
        // The root is its own parent, so the walk would never end without this.
        if (place == place.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

} // namespace varnholt
