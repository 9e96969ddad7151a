#include "RememberedGameFolder.h"

#include "FullPath.h"
#include "SettingsOwner.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <system_error>

namespace varnholt {

namespace {

const QString kGameFolderKey = QStringLiteral("GameFolder");

// Named here rather than taken from the application object, so the file is the
// same whoever asks (on Linux ~/.config/Varnholt/Varnholt.conf).
QSettings UserSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnholt"),
                     QStringLiteral("Varnholt"));
}

// As text, which any name Windows can spell and any UTF-8 name keep exactly
// (on Windows with backslashes, as Windows writes a folder); a Linux name that
// is not UTF-8 as its bytes, which the settings file shows with each such byte
// written \xNN.
QVariant Stored(const std::filesystem::path &folder) {
#ifdef _WIN32
    return QString::fromStdWString(folder.native());
#else
    const QByteArray bytes = QByteArray::fromStdString(folder.native());
    if (QString::fromUtf8(bytes).toUtf8() != bytes) {
        return bytes;
    }
    return QFileInfo(folder).filePath();
#endif
}

std::optional<ForeignSettings> ForeignSettingsOf(const QSettings &settings) {
    return ForeignSettingsPlace(QFileInfo(settings.fileName()).filesystemAbsoluteFilePath());
}

} // namespace

std::optional<std::filesystem::path> RememberedGameFolder() {
    const QSettings settings = UserSettings();
    if (ForeignSettingsOf(settings)) {
        return std::nullopt;
    }
    const QVariant stored = settings.value(kGameFolderKey);
    std::filesystem::path folder;
    if (stored.typeId() == QMetaType::QByteArray) {
        folder = std::filesystem::path(stored.toByteArray().toStdString());
    } else if (const QString text = stored.toString(); !text.isEmpty()) {
#ifdef _WIN32
        folder = std::filesystem::path(text.toStdWString()); // exactly, lone surrogates too
#else
        folder = QFileInfo(text).filesystemFilePath();
#endif
    }
    // A relative entry would depend on where the program is started.
    if (!IsFullPath(folder)) {
        return std::nullopt;
    }
    return folder;
}

bool RememberGameFolder(const std::filesystem::path &gameFolder) {
    QSettings settings = UserSettings();
    if (ForeignSettingsOf(settings)) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path full = FullPath(gameFolder, error);
    settings.setValue(kGameFolderKey, Stored(error ? gameFolder : full));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString NotRememberedText() {
    const QSettings settings = UserSettings();
    const std::optional<ForeignSettings> foreign = ForeignSettingsOf(settings);
    if (!foreign) {
        return QStringLiteral("Varnholt cannot remember the game folder: %1 could not be written.")
            .arg(settings.fileName());
    }
    const QString place = QFileInfo(foreign->place).filePath();
    if (foreign->ownerIsRoot) {
        return QStringLiteral("Varnholt cannot remember the game folder: %1 is owned by root (the "
                              "program was once run with sudo -E). Remove that folder, or run "
                              "Varnholt as yourself.")
            .arg(place);
    }
    return QStringLiteral("Varnholt cannot remember the game folder: %1 is owned by %2, not by %3, "
                          "who runs Varnholt now. Run Varnholt as %2.")
        .arg(place, foreign->owner, foreign->runner);
}

} // namespace varnholt
