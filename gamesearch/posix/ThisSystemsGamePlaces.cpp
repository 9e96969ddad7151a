#include "ThisSystemsGamePlaces.h"

#include "CleanPath.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// The variable's own bytes; empty when it is not set.
fs::path Variable(const char *name) {
    const char *value = std::getenv(name);
    return value == nullptr ? fs::path() : fs::path(value);
}

// The home folder as the window's own takes it (QDir::homePath): HOME, or
// the root when HOME is not set or empty.
fs::path HomeFolder() {
    const fs::path home = Variable("HOME");
    return CleanPath(home.empty() ? fs::path("/") : home);
}

} // namespace

GamePlaces ThisSystemsGamePlaces() {
    std::vector<fs::path> driveFolders{"/mnt"};
    if (const passwd *user = getpwuid(geteuid()); user != nullptr && user->pw_name != nullptr) {
        const fs::path name(user->pw_name);
        driveFolders.push_back("/media" / name);
        driveFolders.push_back("/run/media" / name);
    }
    GamePlaces places =
        LinuxGamePlaces(HomeFolder(), CleanPath(Variable("WINEPREFIX")), driveFolders);
    // The Steam Deck's card, mounted at no user's folder.
    places.drives.emplace_back("/run/media/mmcblk0p1");
    return places;
}

} // namespace varnholt
