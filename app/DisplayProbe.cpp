/*
 * Works out which platform names to try, from the argument, else the environment, else a default;
 * the list's order is the order of trying.
 */
#include "DisplayProbe.h"

#include <QtGlobal>

namespace varnholt {

QStringList PlatformsToTry(const QString &platformArgument) {
    QString names = platformArgument;
    if (names.isEmpty()) {
        names = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    QStringList order;
    if (names.isEmpty()) {
        // Qt tests whether the variables are set, not whether they hold anything.
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland") {
            order << QStringLiteral("wayland");
        }
        order << QStringLiteral("xcb");
        return order;
    }
    // "Wayland:x;;xcb" gives wayland, then xcb; a lone ";" gives an empty list, not the default.
    for (const QString &entry : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).toLower();
        if (!name.isEmpty()) {
            order << name;
        }
    }
    return order;
}

} // namespace varnholt
