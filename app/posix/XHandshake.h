#pragma once

#include <QString>

namespace varnholt {

struct XAnswer {
    enum class Verdict {
        Accepted,
        Refused,
        // Closed without a word: no X server behind the socket, such as an
        // ssh forwarding whose far end is gone.
        Closed,
        // The user's cookie is of a kind only the X library computes: Qt's
        // own connection decides.
        CannotJudge,
    };
    Verdict verdict;
    QString reason; // the server's own words, for Refused
};

// Opens an X connection on `socket`, connected to the server of display
// number `display`, as the X library does: with the user's cookie for that
// display (XAUTHORITY, else ~/.Xauthority), or none. Blocks until the server
// answers; the socket stays open.
[[nodiscard]] XAnswer XHandshake(int socket, int display);

} // namespace varnholt
