#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace varnholt {

// What the program says, on one line, instead of Qt's abort without a display.
inline constexpr const char *kNoDisplayMessage =
    "Varnholt needs a desktop session: no display found (DISPLAY and WAYLAND_DISPLAY are not "
    "set).";

// The display the window would appear on, as the command line names it: Qt's
// own -platform and -display options (empty when not given).
struct DisplayChoice {
    QString platform;
    QString xDisplay;
};

// The platform plugins Qt 6 tries on X11 and Wayland systems, in its order:
// -platform, else QT_QPA_PLATFORM (either may list several, separated by ";"),
// else "wayland" first when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is
// "wayland", then "xcb". Only the plugin names, without their arguments.
[[nodiscard]] QStringList PlatformsToTry(const QString &platformArgument);

// Nothing when the window can be shown: the first of the platforms Qt would
// try whose display answers a connection, or one Qt must judge itself (such as
// "offscreen", which needs no display). Otherwise the one line to print, naming
// each display that was tried and why it could not be reached. The check opens
// and closes one socket per display tried, before Qt connects: Qt cannot be
// stopped from aborting once it has found no display.
[[nodiscard]] std::optional<QString> DisplayProblem(const DisplayChoice &choice);

} // namespace varnholt
