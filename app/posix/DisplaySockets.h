#pragma once

#include "DisplayProbe.h"

#include <QString>

#include <string>

namespace varnholt {

// A connected stream socket (closed by the caller), or why there is none.
struct DisplaySocket {
    int socket = -1;
    DisplayFailure failure = DisplayFailure::NoServer;
    QString detail; // where it was tried, and the system's words
};

// The socket at `path` in the file system, or in the abstract namespace.
[[nodiscard]] DisplaySocket ConnectLocal(const std::string &path, bool abstract);

// The first address of `host` that takes a connection on `port`.
[[nodiscard]] DisplaySocket ConnectTcp(const std::string &host, int port);

} // namespace varnholt
