/*
 * Builds the lists of places that the search walks, only by joining paths: nothing here checks
 * that a place exists. Order matters, since a folder reached through two names is kept under the
 * first. The places of a drive are asked for later, once the search has found which drives are
 * mounted.
 */
#include "GamePlaces.h"

namespace varnholt {

namespace fs = std::filesystem;

const std::vector<fs::path> &ProgramFolderNames() {
    static const std::vector<fs::path> names{"Program Files (x86)", "Program Files", "Games",
                                             "GOG Games"};
    return names;
}

GamePlaces LinuxGamePlaces(const fs::path &home, const fs::path &winePrefix,
                           const std::vector<fs::path> &driveFolders) {
    GamePlaces places;
    const fs::path snap = home / "snap" / "steam" / "common";
    // ~/.local/share/Steam before ~/.steam/steam, which Steam makes a link to
    // it: the same install is offered by its own name.
    places.steamInstalls = {home / ".local" / "share" / "Steam", home / ".steam" / "steam",
                            home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" /
                                "Steam",
                            snap / ".local" / "share" / "Steam", snap / ".steam" / "steam"};
    // The named prefix goes first, so it is searched before the default one. Should both be the
    // same folder, the search walks it once.
    if (!winePrefix.empty()) {
        places.winePrefixes.push_back(winePrefix);
    }
    places.winePrefixes.push_back(home / ".wine");
    places.prefixFolders = {
        // Lutris: ~/Games/<game>; Heroic: ~/Games/Heroic/Prefixes[/default]/<game>
        home / "Games",
        home / "Games" / "Heroic" / "Prefixes",
        home / "Games" / "Heroic" / "Prefixes" / "default",
        // Bottles, as a package and as a Flatpak
        home / ".local" / "share" / "bottles" / "bottles",
        home / ".var" / "app" / "com.usebottles.bottles" / "data" / "bottles" / "bottles",
        // PlayOnLinux
        home / ".PlayOnLinux" / "wineprefix",
    };
    places.driveFolders = driveFolders;
    return places;
}

GamePlaces DrivePlaces(const fs::path &drive) {
    GamePlaces places;
    // The drive itself comes last, for a card with steamapps at its top; walks of places that turn
    // out to hold no steamapps offer nothing.
    places.steamInstalls = {drive / "Program Files (x86)" / "Steam",
                            drive / "Program Files" / "Steam", drive / "Steam",
                            drive / "SteamLibrary", drive};
    for (const fs::path &name : ProgramFolderNames()) {
        places.installFolders.push_back(drive / name);
    }
    return places;
}

GamePlaces WindowsGamePlaces(const fs::path &steamPath, const std::vector<fs::path> &programFiles,
                             const fs::path &systemDrive) {
    GamePlaces places;
    if (!steamPath.empty()) {
        places.steamInstalls.push_back(steamPath);
    }
    places.installFolders = programFiles;
    // An empty drive would leave "Games" relative to the current folder. The drive needs its
    // separator too: "C:\" gives "C:\Games", but "C:" gives "C:Games", which depends on that
    // drive's current folder.
    if (!systemDrive.empty()) {
        places.installFolders.push_back(systemDrive / "Games");
        places.installFolders.push_back(systemDrive / "GOG Games");
    }
    return places;
}

} // namespace varnholt
