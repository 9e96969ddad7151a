/*
 * Collects the folders where the game may be installed, without testing whether they exist.
 * ThisSystemsGamePlaces reads the environment and, on Windows, the registry, and hands the values
 * to LinuxGamePlaces or WindowsGamePlaces, which only build lists from their arguments. An empty
 * path stands for a value that is not set and adds no place.
 */
#include "GamePlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cwchar>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Empty stays empty, since the callers take an empty path as "not set".
fs::path FromQt(const QString &path) {
    return path.isEmpty() ? fs::path() : QFileInfo(QDir::cleanPath(path)).filesystemFilePath();
}

#ifdef Q_OS_WIN
// Steam's own record of where it is installed, read without opening Steam's
// key for writing, which would create it where Steam is not installed.
QString SteamPathFromRegistry() {
    const wchar_t *key = L"Software\\Valve\\Steam";
    const wchar_t *name = L"SteamPath";
    DWORD size = 0;
    // The first call has no buffer and only asks for the size, in bytes: 64 bytes make 32
    // characters of two bytes, the terminator included.
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return {};
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // Cut at the first zero, or the terminator would become part of the path.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return QString::fromStdWString(value);
}
#endif

} // namespace

const std::vector<fs::path> &ProgramFolderNames() {
    static const std::vector<fs::path> names{"Program Files (x86)", "Program Files", "Games",
                                             "GOG Games"};
    return names;
}

GamePlaces LinuxGamePlaces(const fs::path &home, const fs::path &winePrefix) {
    GamePlaces places;
    places.steamInstalls = {home / ".steam" / "steam", home / ".local" / "share" / "Steam",
                            home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" /
                                "Steam"};
    // A prefix the player has set comes before the default one.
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
    return places;
}

// Takes the program folders as given, so the caller has to remove duplicates.
GamePlaces WindowsGamePlaces(const fs::path &steamPath, const std::vector<fs::path> &programFiles,
                             const fs::path &systemDrive) {
    GamePlaces places;
    if (!steamPath.empty()) {
        places.steamInstalls.push_back(steamPath);
    }
    places.installFolders = programFiles;
    if (!systemDrive.empty()) {
        places.installFolders.push_back(systemDrive / "Games");
        places.installFolders.push_back(systemDrive / "GOG Games");
    }
    return places;
}

GamePlaces ThisSystemsGamePlaces() {
#ifdef Q_OS_WIN
    std::vector<fs::path> programFiles;
    // In a 64-bit program ProgramW6432 names the same folder as ProgramFiles, and in a 32-bit one
    // ProgramFiles names the (x86) folder, so repeats are dropped.
    for (const char *variable : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
        const fs::path folder = FromQt(qEnvironmentVariable(variable));
        if (!folder.empty() &&
            std::find(programFiles.begin(), programFiles.end(), folder) == programFiles.end()) {
            programFiles.push_back(folder);
        }
    }
    QString drive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    return WindowsGamePlaces(FromQt(SteamPathFromRegistry()),
                             programFiles, FromQt(drive + QLatin1Char('/')));
#else
    return LinuxGamePlaces(FromQt(QDir::homePath()), FromQt(qEnvironmentVariable("WINEPREFIX")));
#endif
}

} // namespace varnholt
