/*
 * Gathers the raw starting points of the search (registry, environment, home folder) and hands
 * them as paths to the platform's own function, which makes the places of them.
 */
#include "ThisSystemsGamePlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

fs::path FromQt(const QString &path) {
    // An unset variable or missing registry value stays an empty path.
    return path.isEmpty() ? fs::path() : QFileInfo(QDir::cleanPath(path)).filesystemFilePath();
}

} // namespace

GamePlaces ThisSystemsGamePlaces() {
#ifdef Q_OS_WIN
    const QSettings steam(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam"),
                          QSettings::NativeFormat);
    std::vector<fs::path> programFiles;
    // These variables can name the same folder, so each folder is kept once, in this order.
    for (const char *variable : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
        const fs::path folder = FromQt(qEnvironmentVariable(variable));
        if (!folder.empty() &&
            std::find(programFiles.begin(), programFiles.end(), folder) == programFiles.end()) {
            programFiles.push_back(folder);
        }
    }
    QString drive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    // The slash matters: "C:" alone means the current folder on that drive, "C:/" its root.
    return WindowsGamePlaces(FromQt(steam.value(QStringLiteral("SteamPath")).toString()),
                             programFiles, FromQt(drive + QLatin1Char('/')));
#else
    return LinuxGamePlaces(FromQt(QDir::homePath()), FromQt(qEnvironmentVariable("WINEPREFIX")));
#endif
}

} // namespace varnholt
