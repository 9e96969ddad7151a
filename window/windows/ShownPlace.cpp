/*
 * Makes a folder's path absolute, cleaned and written with native separators.
 */
#include "ShownPlace.h"

#include <QDir>
#include <QFileInfo>

namespace varnholt {

QString ShownPlace(const QString &folder) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

} // namespace varnholt
