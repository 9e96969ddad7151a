/*
 * Checks whether a display can be reached on the platforms to try, and collects the reason for
 * each one that fails. ProbeDisplay takes the platforms in order and stops at the first usable
 * one. TryX and TryWayland settle the display's name and pass ReachX or ReachWayland to
 * WithinTime, which runs it on another thread. All looks share one deadline, so a slow one leaves
 * less time for the next. A successful X connection is kept in the probe, a Wayland one is closed
 * at once.
 */
#include "DisplayProbe.h"

#include "RunUntil.h"
#include "posix/DisplaySockets.h"
#include "posix/XHandshake.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace varnholt {

namespace {

using Clock = std::chrono::steady_clock;

// What one display gave: nothing wrong, or what is.
struct Reach {
    // Empty means the display was reached, whether or not a connection is kept.
    std::optional<DisplayFailure> failure;
    QString detail;
    std::shared_ptr<void> connection;
};

Reach Failed(DisplayFailure failure, QString detail = {}) {
    return {failure, std::move(detail), nullptr};
}

// The pointer is null and only its deleter counts: the socket closes when the last copy goes. Such
// a pointer tests as false even while it holds a socket, so success must be read from the failure
// field.
std::shared_ptr<void> Hold(int socket) {
    return {nullptr, [socket](void *) { ::close(socket); }};
}

Reach FromSocket(DisplaySocket connected, int display) {
    if (connected.socket < 0) {
        return Failed(connected.failure, std::move(connected.detail));
    }
    // Held before the handshake, so that the failing returns below close the socket too.
    std::shared_ptr<void> connection = Hold(connected.socket);
    XAnswer answer = XHandshake(connected.socket, display);
    if (answer.verdict == XAnswer::Verdict::Refused) {
        return Failed(DisplayFailure::Refused, std::move(answer.reason));
    }
    if (answer.verdict == XAnswer::Verdict::Closed) {
        return Failed(DisplayFailure::NoServer,
                      QStringLiteral("the connection was closed without an answer"));
    }
    // CannotJudge ends here as well as Accepted: a display whose cookie cannot be judged here
    // counts as reached.
    return {std::nullopt, {}, std::move(connection)};
}

// Where the X library looks for the server of an X display name
// ([protocol/]host:number[.screen]): its local socket, abstract first, for an
// empty host or "unix", then TCP on the host (localhost for an empty one).
Reach ReachX(const std::string &name) {
    // The last colon, because an IPv6 host has colons of its own: "::1:0" gives the host "::1" and
    // display 0.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) {
        return Failed(DisplayFailure::NotADisplayName);
    }
    bool numeric = false;
    // The screen is cut off and not checked: "1.0" gives display 1. An empty number, as in
    // "host:", fails to convert and is refused below.
    const int display =
        QString::fromStdString(name.substr(colon + 1)).section(u'.', 0, 0).toInt(&numeric);
    if (!numeric || display < 0) {
        return Failed(DisplayFailure::NotADisplayName);
    }
    std::string host = name.substr(0, colon);
    std::string protocol;
    // "tcp/box:1" gives the protocol "tcp" and the host "box". A slash at the very start names no
    // protocol and stays in the host.
    if (const std::size_t slash = host.find('/'); slash != std::string::npos && slash > 0) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    const int port = 6000 + display;
    // The protocol "unix" leads to the local socket even when a host is named, as in "unix/box:0".
    if (!host.empty() && host != "unix" && protocol != "unix") {
        return FromSocket(ConnectTcp(host, port), display);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    if (DisplaySocket abstract = ConnectLocal(socket, true); abstract.socket >= 0) {
        return FromSocket(std::move(abstract), display);
    }
    DisplaySocket local = ConnectLocal(socket, false);
    // TCP is a fallback only for a bare name such as ":0". If it fails too, the local socket's
    // failure is the one reported.
    if (local.socket < 0 && host.empty() && protocol.empty()) {
        if (DisplaySocket tcp = ConnectTcp("localhost", port); tcp.socket >= 0) {
            return FromSocket(std::move(tcp), display);
        }
    }
    return FromSocket(std::move(local), display);
}

// As libwayland finds the compositor: a socket in XDG_RUNTIME_DIR unless the
// name is an absolute path.
Reach ReachWayland(const std::string &name, const std::string &runtimeFolder) {
    // The test for an empty name comes first, as front() may not be called on an empty string.
    if (name.empty() || name.front() != '/') {
        if (runtimeFolder.empty()) {
            return Failed(DisplayFailure::NoRuntimeFolder);
        }
        // There is no handshake as for X: a socket that takes the connection counts as reached,
        // and it is closed without a byte sent.
        DisplaySocket connected = ConnectLocal(runtimeFolder + "/" + name, false);
        if (connected.socket < 0) {
            return Failed(connected.failure, std::move(connected.detail));
        }
        ::close(connected.socket);
        return {};
    }
    DisplaySocket connected = ConnectLocal(name, false);
    if (connected.socket < 0) {
        return Failed(connected.failure, std::move(connected.detail));
    }
    ::close(connected.socket);
    return {};
}

// Qt skips a platform whose plugin is missing and goes on to the next one.
bool WaylandPluginInstalled() {
    QStringList folders;
    if (const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
        !chosen.isEmpty()) {
        folders << chosen;
    }
    for (const QString &path : QCoreApplication::libraryPaths()) {
        folders << path + QStringLiteral("/platforms");
    }
    for (const QString &folder : folders) {
        // Plugins are recognised by file name alone, and a folder that does not exist simply lists
        // nothing.
        if (!QDir(folder).entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

// A server that never answers cannot be waited out by the system's own
// retries (two minutes for TCP): each look runs on a thread of its own and is
// left behind when the time is up.
Reach WithinTime(std::function<Reach()> look, Clock::time_point end) {
    // Rounded down to whole milliseconds, so with 0.9 ms left the time counts as over and no
    // thread is started.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
        return Failed(DisplayFailure::NoAnswer);
    }
    std::vector<std::function<Reach(Progress &)>> jobs;
    // The thread may outlive this call, so a look must own what it uses: TryX and TryWayland
    // capture copies, not references.
    jobs.emplace_back([look = std::move(look)](Progress &) { return look(); });
    for (std::optional<Reach> &reach : RunUntil(std::move(jobs), TimeBudget{left, left})) {
        if (reach) {
            return std::move(*reach);
        }
    }
    return Failed(DisplayFailure::NoAnswer);
}

std::string Local8Bit(const QString &text) {
    return text.toLocal8Bit().toStdString();
}

FailedDisplay Describe(QString display, Reach reach) {
    // Only for a reach that failed: the failure is read without a test, and both callers return
    // earlier when there is none.
    return {std::move(display), *reach.failure, std::move(reach.detail)};
}

// Returns nothing when the display was reached and only then sets `connection`. The -display
// argument goes before the DISPLAY variable, and an empty DISPLAY counts as not set.
std::optional<FailedDisplay> TryX(const QString &xDisplayArgument, Clock::time_point end,
                                  std::shared_ptr<void> &connection) {
    QString display;
    QString name = xDisplayArgument;
    if (!name.isEmpty()) {
        display = QStringLiteral("the display %1 named by -display").arg(name);
    } else {
        name = qEnvironmentVariable("DISPLAY");
        if (name.isEmpty()) {
            return FailedDisplay{QStringLiteral("an X display"), DisplayFailure::NotSet, {}};
        }
        display = QStringLiteral("the display %1 named by DISPLAY").arg(name);
    }
    Reach reach = WithinTime([name = Local8Bit(name)] { return ReachX(name); }, end);
    if (!reach.failure) {
        connection = std::move(reach.connection);
        return std::nullopt;
    }
    return Describe(display, std::move(reach));
}

std::optional<FailedDisplay> TryWayland(Clock::time_point end) {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return std::nullopt; // a connection handed over by the parent
    }
    QString display;
    QString name;
    // Only an unset variable means the default name; one that is set but empty is used as it
    // stands.
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        name = QStringLiteral("wayland-0");
        display = QStringLiteral("the Wayland display %1, the default one").arg(name);
    } else {
        name = qEnvironmentVariable("WAYLAND_DISPLAY");
        display = QStringLiteral("the Wayland display %1 named by WAYLAND_DISPLAY").arg(name);
    }
    // The captures read the environment on the calling thread, before the look starts, so a look
    // left behind does not read it later.
    Reach reach = WithinTime(
        [name = Local8Bit(name), runtime = qgetenv("XDG_RUNTIME_DIR").toStdString()] {
            return ReachWayland(name, runtime);
        },
        end);
    // Asked only after the compositor was reached, so an unreachable one is reported rather than
    // the plugin.
    if (!reach.failure && !WaylandPluginInstalled()) {
        reach.failure = DisplayFailure::NoWaylandPlugin;
    }
    if (!reach.failure) {
        return std::nullopt;
    }
    return Describe(display, std::move(reach));
}

// A variable that is set but empty counts here as naming nothing, the same as an unset one.
bool NoneNamed(const DisplayChoice &choice) {
    return choice.platform.isEmpty() && choice.xDisplay.isEmpty() &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE") != "wayland";
}

} // namespace

DisplayProbe ProbeDisplay(const DisplayChoice &choice, std::chrono::milliseconds answerTime) {
    DisplayProbe probe;
    // Returns before any look, with no failures listed: the caller has to read noneNamed to tell
    // this case apart.
    if (NoneNamed(choice)) {
        probe.noneNamed = true;
        return probe;
    }
    // One deadline for the whole loop: with 3000 ms given and 2000 spent on X, Wayland has 1000
    // left.
    const Clock::time_point end = Clock::now() + answerTime;
    for (const QString &platform : PlatformsToTry(choice.platform)) {
        std::optional<FailedDisplay> failure;
        if (platform == u"xcb") {
            failure = TryX(choice.xDisplay, end, probe.connection);
        } else if (platform.startsWith(u"wayland")) {
            failure = TryWayland(end);
        } else {
            probe.usable = true; // a platform such as "offscreen": Qt judges it
            return probe;
        }
        if (!failure) {
            probe.usable = true;
            return probe;
        }
        probe.failures.push_back(std::move(*failure));
    }
    // Reached when no platform worked. The list of failures is empty here only if there was no
    // platform to try, and that counts as usable.
    probe.usable = probe.failures.empty();
    return probe;
}

} // namespace varnholt
