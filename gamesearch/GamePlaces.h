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
};

// The folders of a wine prefix's drive_c (or of a Windows drive) that games
// are installed into.
[[nodiscard]] const std::vector<std::filesystem::path> &ProgramFolderNames();

// The places on Linux for the home folder `home` and the prefix named by
// WINEPREFIX (empty when it is not set).
[[nodiscard]] GamePlaces LinuxGamePlaces(const std::filesystem::path &home,
                                         const std::filesystem::path &winePrefix);

// The places on Windows: the Steam folder Steam records (empty when none),
// the Program Files folders and the system drive's root.
[[nodiscard]] GamePlaces WindowsGamePlaces(const std::filesystem::path &steamPath,
                                           const std::vector<std::filesystem::path> &programFiles,
                                           const std::filesystem::path &systemDrive);

} // namespace varnholt
