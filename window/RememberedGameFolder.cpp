#include "RememberedGameFolder.h"

#include <QFileInfo>
#include <QSettings>

namespace varnholt {

namespace {

const QString kGameFolderKey = QStringLiteral("GameFolder");

// Named here rather than taken from the application object, so the file is the
// same whoever asks (on Linux ~/.config/Varnholt/Varnholt.conf).
QSettings UserSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnholt"),
                     QStringLiteral("Varnholt"));
}

} // namespace

std::optional<std::filesystem::path> RememberedGameFolder() {
    const QString stored = UserSettings().value(kGameFolderKey).toString();
    if (stored.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo folder(stored);
    // A relative entry would depend on where the program is started.
    if (!folder.isAbsolute()) {
        return std::nullopt;
    }
    return folder.filesystemFilePath();
}

bool RememberGameFolder(const std::filesystem::path &gameFolder) {
    QSettings settings = UserSettings();
    // Stored as text, so any folder name the file system can spell round-trips.
    settings.setValue(kGameFolderKey, QFileInfo(gameFolder).absoluteFilePath());
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace varnholt
