/*
 * Opens blocking stream connections, to a local socket or to a host over TCP. Neither function
 * limits its time, so a caller that must not hang has to see to that itself. A socket of -1 marks
 * failure, and a socket that could not connect is closed before the return.
 */
#include "posix/DisplaySockets.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace varnholt {

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

DisplaySocket ConnectLocal(const std::string &path, bool abstract) {
    const QString where = QString::fromLocal8Bit(path.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a NUL byte: the zeroed address already has it, and the name is
    // copied in after it.
    const std::size_t offset = abstract ? 1 : 0;
    // Keeps a byte free at the end: where sun_path has 108 bytes, a file path may have 107 and an
    // abstract name 106.
    if (path.size() + offset >= sizeof address.sun_path) {
        return {-1, DisplayFailure::NoServer, where + QStringLiteral(": the name is too long")};
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // Every byte within the length belongs to an abstract name, so it must not count a closing
    // NUL, while a file path does. "/tmp/.X11-unix/X0" has 17 characters and takes 18 bytes either
    // way: 1 + 17 or 17 + 1.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return {-1, DisplayFailure::NoServer, SystemError(errno)};
    }
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
        return {socket, {}, {}};
    }
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(socket);
    return {-1, DisplayFailure::NoServer, QStringLiteral("%1: %2").arg(where, SystemError(error))};
}

DisplaySocket ConnectTcp(const std::string &host, int port) {
    // The family stays unspecified, so both IPv6 and IPv4 addresses can come back.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const std::string service = std::to_string(port);
    const QString where =
        QStringLiteral("%1 port %2").arg(QString::fromLocal8Bit(host.c_str())).arg(port);
    if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses)) {
        return {-1, DisplayFailure::UnknownHost,
                QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(::gai_strerror(error)))};
    }
    int lastError = ECONNREFUSED;
    int connected = -1;
    for (const addrinfo *address = addresses; address && connected < 0;
         address = address->ai_next) {
        const int socket =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) {
            lastError = errno;
            continue;
        }
        if (::connect(socket, address->ai_addr, address->ai_addrlen) == 0) {
            connected = socket;
        } else {
            lastError = errno;
            ::close(socket);
        }
    }
    ::freeaddrinfo(addresses);
    if (connected >= 0) {
        return {connected, {}, {}};
    }
    return {-1, DisplayFailure::NoServer,
            QStringLiteral("%1: %2").arg(where, SystemError(lastError))};
}

} // namespace varnholt
