/*
 * Makes a folder's path absolute and clean, then shortens a leading home folder to ~.
 */
#include "ShownPlace.h"

#include <QDir>
#include <QFileInfo>

namespace varnholt {

QString ShownPlace(const QString &folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home != QLatin1String("/")) {
        if (path == home) {
            return QStringLiteral("~");
        }
        // The slash keeps a home of /home/ann from matching /home/anna.
        if (path.startsWith(home + QLatin1Char('/'))) {
            return QLatin1Char('~') + path.mid(home.size());
        }
    }
    return path;
}

} // namespace varnholt
