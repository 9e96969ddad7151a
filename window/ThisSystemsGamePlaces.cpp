#include "ThisSystemsGamePlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cwchar>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace varnholt {

namespace fs = std::filesystem;

namespace {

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
    value.resize(wcsnlen(value.c_str(), value.size()));
    return QString::fromStdWString(value);
}
#endif

} // namespace

GamePlaces ThisSystemsGamePlaces() {
#ifdef Q_OS_WIN
    std::vector<fs::path> programFiles;
    for (const char *variable : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
        const fs::path folder = FromQt(qEnvironmentVariable(variable));
        if (!folder.empty() &&
            std::find(programFiles.begin(), programFiles.end(), folder) == programFiles.end()) {
            programFiles.push_back(folder);
        }
    }
    QString drive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    return WindowsGamePlaces(FromQt(SteamPathFromRegistry()), programFiles,
                             FromQt(drive + QLatin1Char('/')));
#else
    std::vector<fs::path> driveFolders{"/mnt"};
    if (const passwd *user = getpwuid(geteuid()); user != nullptr && user->pw_name != nullptr) {
        const fs::path name(user->pw_name);
        driveFolders.push_back("/media" / name);
        driveFolders.push_back("/run/media" / name);
    }
    return LinuxGamePlaces(FromQt(QDir::homePath()), FromQt(qEnvironmentVariable("WINEPREFIX")),
                           driveFolders);
#endif
}

} // namespace varnholt
