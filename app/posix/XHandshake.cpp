/*
 * Performs the opening exchange of the X protocol on a connected socket and turns the reply into a
 * verdict. FindAuth chooses the authority entry by the socket's peer and the display number;
 * XHandshake sends it in the setup message, reads the first eight bytes of the reply and, for a
 * refusal, the reason. The calls block, and the socket is not closed here. After an acceptance the
 * rest of the server's reply is still unread on the socket.
 */
#include "posix/XHandshake.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

namespace {

constexpr std::string_view kCookieKind = "MIT-MAGIC-COOKIE-1";
constexpr std::string_view kComputedKind = "XDM-AUTHORIZATION-1";

struct AuthDeleter {
    void operator()(Xauth *auth) const { XauDisposeAuth(auth); }
};

// The entry the X library would pick for this connection: a server reached on
// the local socket or the loopback address is named by this host's name.
std::unique_ptr<Xauth, AuthDeleter> FindAuth(int socket, int display) {
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0) {
        return nullptr;
    }
    // Stays local unless the peer proves to be an internet address outside the loopback range.
    unsigned short family = FamilyLocal;
    std::string address;
    if (peer.ss_family == AF_INET6) {
        const in6_addr &ip = reinterpret_cast<const sockaddr_in6 &>(peer).sin6_addr;
        const auto *bytes = reinterpret_cast<const char *>(&ip);
        if (IN6_IS_ADDR_V4MAPPED(&ip)) {
            if (bytes[12] != 127) {
                family = FamilyInternet;
                address.assign(bytes + 12, 4);
            }
        } else if (!IN6_IS_ADDR_LOOPBACK(&ip)) {
            family = FamilyInternet6;
            address.assign(bytes, 16);
        }
    } else if (peer.ss_family == AF_INET) {
        const in_addr &ip = reinterpret_cast<const sockaddr_in &>(peer).sin_addr;
        const auto *bytes = reinterpret_cast<const char *>(&ip);
        if (bytes[0] != 127) {
            family = FamilyInternet;
            address.assign(bytes, 4);
        }
    }
    if (family == FamilyLocal) {
        // The last byte is kept out of the call and stays zero, so the name ends even if it was
        // cut short.
        std::array<char, 256> host{};
        if (::gethostname(host.data(), host.size() - 1) != 0) {
            return nullptr;
        }
        address = host.data();
    }
    const std::string number = std::to_string(display);
    // In order of preference: if the display has entries of both kinds, the computed one is
    // chosen, and XHandshake then answers CannotJudge.
    std::array<char *, 2> kinds{const_cast<char *>(kComputedKind.data()),
                                const_cast<char *>(kCookieKind.data())};
    const std::array<int, 2> kindLengths{static_cast<int>(kComputedKind.size()),
                                         static_cast<int>(kCookieKind.size())};
    // Null when no entry matches; the setup is then sent without a cookie.
    return std::unique_ptr<Xauth, AuthDeleter>(
        XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()), address.data(),
                             static_cast<unsigned short>(number.size()), number.data(),
                             static_cast<int>(kinds.size()), kinds.data(), kindLengths.data()));
}

void Append16(std::vector<char> &to, std::size_t value) {
    to.push_back(static_cast<char>(value & 0xff));
    to.push_back(static_cast<char>((value >> 8) & 0xff));
}

void AppendPadded(std::vector<char> &to, const char *bytes, std::size_t length) {
    to.insert(to.end(), bytes, bytes + length);
    // Fills up to a multiple of four: the 18 bytes of the cookie's name get 2 more. The outer
    // remainder keeps a length such as 16 from getting 4.
    to.resize(to.size() + (4 - length % 4) % 4, '\0');
}

bool SendAll(int socket, const std::vector<char> &bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error here instead of a SIGPIPE that would end the process.
        const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR) {
            continue;
        }
        if (now <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

bool ReceiveAll(int socket, char *into, std::size_t length) {
    std::size_t received = 0;
    while (received < length) {
        const ssize_t now = ::recv(socket, into + received, length - received, 0);
        if (now < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed the connection before all the bytes came, which counts as
        // failure like an error.
        if (now <= 0) {
            return false;
        }
        received += static_cast<std::size_t>(now);
    }
    return true;
}

std::size_t Read16(const unsigned char *bytes) {
    return static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
}

} // namespace

XAnswer XHandshake(int socket, int display) {
    const auto auth = FindAuth(socket, display);
    // Decided before anything is sent, so the server has seen no setup message in this case.
    if (auth && std::string_view(auth->name, auth->name_length) != kCookieKind) {
        return {XAnswer::Verdict::CannotJudge, {}};
    }
    // The connection setup in the X protocol, least significant byte first.
    std::vector<char> setup{'l', '\0'};
    // Protocol version 11.0, the two lengths and two unused bytes complete a 12-byte start. The
    // lengths are those before padding: a name of 18 is announced as 18 though 20 bytes follow.
    Append16(setup, 11);
    Append16(setup, 0);
    Append16(setup, auth ? auth->name_length : 0);
    Append16(setup, auth ? auth->data_length : 0);
    Append16(setup, 0);
    if (auth) {
        AppendPadded(setup, auth->name, auth->name_length);
        AppendPadded(setup, auth->data, auth->data_length);
    }
    std::array<unsigned char, 8> header{};
    if (!SendAll(socket, setup) ||
        !ReceiveAll(socket, reinterpret_cast<char *>(header.data()), header.size())) {
        return {XAnswer::Verdict::Closed, {}};
    }
    enum : unsigned char { kFailed = 0, kSuccess = 1 };
    if (header[0] == kSuccess) {
        return {XAnswer::Verdict::Accepted, {}};
    }
    // Failed gives the reason's length; Authenticate pads its reason with NULs.
    std::vector<char> more(Read16(&header[6]) * 4);
    // If the reason does not arrive whole it is dropped, but the verdict remains Refused.
    if (!ReceiveAll(socket, more.data(), more.size())) {
        more.clear();
    }
    // A reason of 22 bytes arrives in 24, and header[1] says 22. The limit on the next line keeps
    // the view inside what was received, down to 0 after a failed read.
    std::size_t length = header[0] == kFailed ? header[1] : more.size();
    length = std::min(length, more.size());
    std::string_view reason(more.data(), length);
    while (!reason.empty() && (reason.back() == '\0' || reason.back() == '\n')) {
        reason.remove_suffix(1);
    }
    return {XAnswer::Verdict::Refused,
            QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size()))};
}

} // namespace varnholt
