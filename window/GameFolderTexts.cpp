/*
 * Words the messages about a game folder, so that folder and executable are named alike in each of
 * them.
 */
#include "GameFolderTexts.h"

#include "MenuFormat.h"

#include <QDir>
#include <QFileInfo>

namespace varnholt {

QString GameExecutableName() {
    // The length is passed along, so the name needs no terminating zero.
    return QString::fromLatin1(menu_format::kGameExecutable.data(),
                               static_cast<qsizetype>(menu_format::kGameExecutable.size()));
}

QString ShownFolder(const std::filesystem::path &folder) {
    // Empty: the working directory.
    return QDir::toNativeSeparators(folder.empty() ? QDir::currentPath()
                                                   : QFileInfo(folder).absoluteFilePath());
}

QString NoLongerHoldsGame(const std::filesystem::path &folder) {
    // Both arguments go into one call: chained calls would also replace a %2 that is part of the
    // folder's own name.
    return QStringLiteral("The game folder %1 no longer holds %2")
        .arg(ShownFolder(folder), GameExecutableName());
}

QString DoesNotAnswer(const std::filesystem::path &folder) {
    return QStringLiteral("The game folder %1 does not answer (a network drive asleep or gone?)")
        .arg(ShownFolder(folder));
}

} // namespace varnholt
