/*
 * Finds out whether a window could be shown by connecting to the displays that the platform list
 * leads to. PlatformsToTry gives the order, DisplayProblem walks it, and TryX and TryWayland
 * choose a display name and pass it to ReachX or ReachWayland. In the functions that connect, an
 * empty optional means success and a string is the reason for failure. The first display reached
 * ends the walk; otherwise the collected reasons become one message. On Windows and macOS nothing
 * is tested.
 */
#include "Display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define VARNHOLT_X11_OR_WAYLAND 1
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#endif

namespace varnholt {

QStringList PlatformsToTry(const QString &platformArgument) {
    // The argument replaces the environment variable entirely; the two lists are never merged.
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
    // "Wayland:opt;;XCB" gives wayland and xcb: the empty entry is skipped, the part after the
    // colon dropped and the rest lowered in case. A value of ";" gives an empty list, which
    // DisplayProblem treats as no problem.
    for (const QString &entry : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).toLower();
        if (!name.isEmpty()) {
            order << name;
        }
    }
    return order;
}

#ifdef VARNHOLT_X11_OR_WAYLAND

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only shows that a server listens there: the socket is closed again at once,
// and Qt makes its own connection.
std::optional<QString> ConnectLocal(const std::string &path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract socket name begins with a zero byte and has no file. The address is zeroed, so
    // skipping one position leaves that byte in place.
    const std::size_t offset = abstract ? 1 : 0;
    // Keeps one byte free for the terminating zero. With the 108 bytes sun_path has on Linux, a
    // file path may be 107 bytes long and an abstract name 106.
    if (path.size() + offset >= sizeof address.sun_path) {
        return QStringLiteral("%1: the name is too long").arg(QString::fromStdString(path));
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The length is part of an abstract name, so counting a trailing zero would ask for a
    // different socket; a file path does count its terminator. For the 17 bytes of
    // /tmp/.X11-unix/X0 both forms add 18 to the offset of sun_path.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return SystemError(errno);
    }
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(socket);
    if (connected) {
        return std::nullopt;
    }
    return QStringLiteral("%1: %2").arg(QString::fromStdString(path), SystemError(error));
}

// The hints leave the address family open, so IPv4 and IPv6 addresses are both tried, in the order
// getaddrinfo lists them, until one connects.
std::optional<QString> ConnectTcp(const std::string &host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const std::string service = std::to_string(port);
    const QString where = QStringLiteral("%1 port %2").arg(QString::fromStdString(host)).arg(port);
    // getaddrinfo returns codes of its own, which gai_strerror explains and strerror does not. On
    // failure there is no list to free.
    if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses)) {
        return QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(::gai_strerror(error)));
    }
    // Replaced by the error of each address tried, so the message gives the last one.
    int lastError = ECONNREFUSED;
    bool connected = false;
    for (const addrinfo *address = addresses; address && !connected; address = address->ai_next) {
        const int socket =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) {
            lastError = errno;
            continue;
        }
        connected = ::connect(socket, address->ai_addr, address->ai_addrlen) == 0;
        lastError = errno;
        ::close(socket);
    }
    ::freeaddrinfo(addresses);
    if (connected) {
        return std::nullopt;
    }
    return QStringLiteral("%1: %2").arg(where, SystemError(lastError));
}

// Where libxcb looks for the server of an X display name
// ([protocol/]host:number[.screen]): its local socket, abstract first, for an
// empty host or "unix", then TCP on the host (localhost for an empty one).
std::optional<QString> ReachX(const QString &name) {
    // The last colon is used, so that colons inside the host stay with it. "remote:10.0" gives the
    // host remote and the number 10; the screen after the dot is ignored. Without a colon, or with
    // nothing before the dot, numeric stays false and the name is rejected.
    const qsizetype colon = name.lastIndexOf(u':');
    bool numeric = false;
    const int number = colon < 0 ? 0 : name.mid(colon + 1).section(u'.', 0, 0).toInt(&numeric);
    if (!numeric || number < 0) {
        return QStringLiteral("not an X display name");
    }
    QString host = name.left(colon);
    QString protocol;
    if (const qsizetype slash = host.indexOf(u'/'); slash > 0) {
        protocol = host.left(slash);
        host = host.mid(slash + 1);
    }
    // X servers listen on TCP port 6000 plus the display number, so display 10 is port 6010.
    const int port = 6000 + number;
    if (!host.isEmpty() && host != u"unix" && protocol != u"unix") {
        return ConnectTcp(host.toStdString(), port);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // An empty optional is success, so the negation means that the server was reached.
    if (!ConnectLocal(socket, true)) {
        return std::nullopt;
    }
    const std::optional<QString> problem = ConnectLocal(socket, false);
    // TCP is a last resort for a bare name such as ":0" only. Its own error is dropped, and the
    // message keeps the reason the socket file failed.
    if (!problem || (host.isEmpty() && protocol.isEmpty() && !ConnectTcp("localhost", port))) {
        return std::nullopt;
    }
    return problem;
}

// Qt skips a platform whose plugin is missing and goes on to the next one.
bool WaylandPluginInstalled() {
    QStringList folders;
    // The folder from the variable is searched as it stands, while the library paths hold their
    // platform plugins in a subfolder.
    if (const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
        !chosen.isEmpty()) {
        folders << chosen;
    }
    for (const QString &path : QCoreApplication::libraryPaths()) {
        folders << path + QStringLiteral("/platforms");
    }
    for (const QString &folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

// As libwayland finds the compositor: WAYLAND_DISPLAY (wayland-0 when unset),
// a socket in XDG_RUNTIME_DIR unless it is an absolute path.
std::optional<QString> ReachWayland(const QString &name) {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        return std::nullopt; // a connection handed over by the parent
    }
    std::string path = QFile::encodeName(name).toStdString();
    if (!name.startsWith(u'/')) {
        const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
        if (folder.isEmpty()) {
            return QStringLiteral("XDG_RUNTIME_DIR is not set");
        }
        // With /run/user/1000 as the runtime folder, wayland-0 becomes /run/user/1000/wayland-0.
        path = folder.toStdString() + "/" + path;
    }
    if (std::optional<QString> problem = ConnectLocal(path, false)) {
        return problem;
    }
    // Looked up only once the compositor has been reached, so that an unreachable compositor is
    // reported as such and not as a missing plugin.
    if (!WaylandPluginInstalled()) {
        return QStringLiteral("Qt's Wayland platform plugin is not installed (package "
                              "qt6-wayland)");
    }
    return std::nullopt;
}

// An empty problem means the display was reached; display is then not used.
struct Attempt {
    QString display; // as the message names it
    std::optional<QString> problem;
};

Attempt TryX(const QString &xDisplayArgument) {
    // A display given by -display is the only one tried: DISPLAY is not consulted, even when that
    // one fails.
    if (!xDisplayArgument.isEmpty()) {
        return {QStringLiteral("the display %1 named by -display").arg(xDisplayArgument),
                ReachX(xDisplayArgument)};
    }
    const QString name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty()) {
        return {QStringLiteral("an X display"), QStringLiteral("DISPLAY is not set")};
    }
    return {QStringLiteral("the display %1 named by DISPLAY").arg(name), ReachX(name)};
}

Attempt TryWayland() {
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        const QString name = QStringLiteral("wayland-0");
        return {QStringLiteral("the Wayland display %1, the default one").arg(name),
                ReachWayland(name)};
    }
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    return {QStringLiteral("the Wayland display %1 named by WAYLAND_DISPLAY").arg(name),
            ReachWayland(name)};
}

// Tests for emptiness, so a variable that is set but empty names nothing here. A platform choice
// alone makes this false, because it may be one that needs no display.
bool NoDisplayNamed(const DisplayChoice &choice) {
    return choice.platform.isEmpty() && choice.xDisplay.isEmpty() &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE") != "wayland";
}

} // namespace

std::optional<QString> DisplayProblem(const DisplayChoice &choice) {
    if (NoDisplayNamed(choice)) {
        return QString::fromLatin1(kNoDisplayMessage);
    }
    QStringList failures;
    for (const QString &platform : PlatformsToTry(choice.platform)) {
        Attempt attempt;
        if (platform == u"xcb") {
            attempt = TryX(choice.xDisplay);
        } else if (platform.startsWith(u"wayland")) {
            attempt = TryWayland();
        } else {
            // Ends the walk even after earlier failures: for "xcb;offscreen" without an X server,
            // the result is no problem.
            return std::nullopt; // a platform such as "offscreen": Qt judges it
        }
        if (!attempt.problem) {
            return std::nullopt;
        }
        failures << attempt.display + QStringLiteral(": ") + *attempt.problem;
    }
    if (failures.isEmpty()) {
        return std::nullopt;
    }
    // Each entry already holds a display and its reason, so two failures read "could not reach A:
    // reason, nor B: reason."
    return QStringLiteral("Varnholt could not reach %1.")
        .arg(failures.join(QStringLiteral(", nor ")));
}

#else

std::optional<QString> DisplayProblem(const DisplayChoice &) {
    // Windows and macOS always have their own window system.
    return std::nullopt;
}

#endif

} // namespace varnholt
