#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace varnholt {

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

// Why a display cannot take the window; the player reads it in words.
enum class DisplayFailure {
    NotSet,          // DISPLAY is not set
    NotADisplayName, // DISPLAY holds no X display name
    NoRuntimeFolder, // XDG_RUNTIME_DIR is not set
    UnknownHost,     // the display's host name does not resolve
    NoServer,        // nothing listens where the display's server would
    NoAnswer,        // it was not answered within the time allowed
    Refused,         // the X server turned the program away (its authorisation)
    NoWaylandPlugin, // the compositor is there, Qt's plugin for it is not
};

struct FailedDisplay {
    QString display; // as the player's settings name it
    DisplayFailure failure;
    // Where it was tried and the system's or the server's own words.
    QString detail;
};

struct DisplayProbe {
    // No display named anywhere and no platform chosen: not a desktop session.
    bool noneNamed = false;
    // A display the window can go to was found, or one that Qt must judge
    // itself (such as "offscreen", which needs no display).
    bool usable = false;
    // The displays that could not be used, in the order they were tried.
    std::vector<FailedDisplay> failures;
    // The connection that showed the X server accepts the program, held open
    // until Qt has made its own: an X server without clients resets, and
    // would refuse Qt while it does.
    std::shared_ptr<void> connection;
};

// A display on a host that drops every packet is given up on after this.
inline constexpr std::chrono::milliseconds kDisplayAnswerTime{3000};

// Tries the platforms Qt would try, in its order, up to the first usable one:
// an X display by the connection handshake Qt's own connection makes (its
// cookie included), a Wayland display by a connection to its socket. Nothing
// takes longer than `answerTime` in all. Qt cannot be stopped from aborting
// once it has failed to reach a display, so this comes before it.
[[nodiscard]] DisplayProbe ProbeDisplay(const DisplayChoice &choice,
                                        std::chrono::milliseconds answerTime = kDisplayAnswerTime);

} // namespace varnholt
