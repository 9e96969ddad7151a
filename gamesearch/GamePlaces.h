#pragma once

#include <filesystem>
#include <vector>

namespace varnholt {

// Where installed copies of the game are looked for, each list in the order
// its places are searched.
struct GamePlaces {
    // Steam installs: each holds steamapps/libraryfolders.vdf and is a library itself.
    std::vector<std::filesystem::path> steamInstalls;
    // Wine prefixes, searched in their drive_c's program folders.
    std::vector<std::filesystem::path> winePrefixes;
    // Folders in which launchers keep one wine prefix per game.
    std::vector<std::filesystem::path> prefixFolders;
    // Folders whose subfolders, two levels deep, may be the game's.
    std::vector<std::filesystem::path> installFolders;
    // Folders whose subfolders are where Windows drives are mounted, each
    // searched as the places of a Windows drive (DrivePlaces).
    std::vector<std::filesystem::path> driveFolders;
    // Mount points searched as drives of their own, after those in the folders
    // for drives: where a Steam Deck mounts its card.
    std::vector<std::filesystem::path> drives;
};

// The folders of a wine prefix's drive_c (or of a Windows drive) that games
// are installed into.
[[nodiscard]] const std::vector<std::filesystem::path> &ProgramFolderNames();

// The places on Linux for the home folder `home`, the prefix named by
// WINEPREFIX (empty when it is not set) and the folders where drives are
// mounted (/mnt, /media/USER, /run/media/USER).
[[nodiscard]] GamePlaces LinuxGamePlaces(const std::filesystem::path &home,
                                         const std::filesystem::path &winePrefix,
                                         const std::vector<std::filesystem::path> &driveFolders);

// The places of a Windows drive mounted at `drive`: its Steam folders (in
// either Program Files folder, or at the top as Steam or SteamLibrary, or the
// drive itself, as a Steam Deck's card holds its library) and its program
// folders.
[[nodiscard]] GamePlaces DrivePlaces(const std::filesystem::path &drive);

// The places on Windows: the Steam folder Steam records (empty when none),
// the Program Files folders and the system drive's root.
[[nodiscard]] GamePlaces WindowsGamePlaces(const std::filesystem::path &steamPath,
                                           const std::vector<std::filesystem::path> &programFiles,
                                           const std::filesystem::path &systemDrive);

} // namespace varnholt
