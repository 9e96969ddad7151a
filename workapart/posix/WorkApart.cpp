#include "WorkApart.h"

#include "posix/OrphanLook.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace varnholt {

namespace {

using Length = std::uint32_t;
// Far beyond any message the work sends (a path); a longer one is damage.
constexpr Length kMaxMessage = 1 << 20;

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Each message goes as its length, then its bytes.
void SendTo(int descriptor, std::string_view message) {
    const auto length = static_cast<Length>(std::min<std::size_t>(message.size(), kMaxMessage));
    std::string framed(sizeof length, '\0');
    std::memcpy(framed.data(), &length, sizeof length);
    framed.append(message.substr(0, length));
    // No one reads any more: the program has gone on, and so may the work.
    if (!WriteAll(descriptor, framed)) {
        ::_exit(1);
    }
}

} // namespace

struct WorkApart::State {
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    State(int from, OrphanStarter starter)
        : answers(from)
        , starter(starter) {}
    ~State() {
        Reap();
        ::close(answers);
    }

    // The child between the program and the work: it only starts the work and
    // ends, so this never waits long. Reaped when the program first asks for
    // news, not at the start, where the wait would hold up the program's own.
    void Reap() {
        if (starter.process > 0) {
            ReapOrphanLookStarter(starter);
            starter = {};
        }
    }

    // The next whole message received, taken out of `received`.
    std::optional<std::string> Take() {
        Length length = 0;
        if (received.size() < sizeof length) {
            return Incomplete();
        }
        std::memcpy(&length, received.data(), sizeof length);
        if (length > kMaxMessage) {
            received.clear();
            ended = true;
            return std::nullopt;
        }
        if (received.size() - sizeof length < length) {
            return Incomplete();
        }
        std::string message = received.substr(sizeof length, length);
        received.erase(0, sizeof length + length);
        return message;
    }

    // A message cut short by the work's end is no message.
    std::optional<std::string> Incomplete() {
        if (ended) {
            received.clear();
        }
        return std::nullopt;
    }

    int answers;
    OrphanStarter starter;
    std::string received;
    bool ended = false;
};

std::optional<WorkApart> WorkApart::Start(std::function<void(const Send &)> work) {
    int answers[2];
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const int to = answers[1];
    const OrphanStarter starter = StartOrphanLook(
        to, [&work, to] { work([to](std::string_view message) { SendTo(to, message); }); });
    ::close(to);
    if (starter.process < 0) {
        ::close(answers[0]);
        return std::nullopt;
    }
    return WorkApart(std::make_shared<State>(answers[0], starter));
}

std::optional<std::string> WorkApart::Next(std::chrono::steady_clock::time_point until) {
    State &state = *m_state;
    state.Reap();
    for (;;) {
        if (std::optional<std::string> message = state.Take()) {
            return message;
        }
        if (state.ended) {
            return std::nullopt;
        }
        pollfd readable{state.answers, POLLIN, 0};
        int ready = 0;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            // A signal may interrupt the wait before the answer is seen.
            ready =
                ::poll(&readable, 1, static_cast<int>(std::clamp<long>(left.count(), 0, INT_MAX)));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            return std::nullopt;
        }
        char bytes[4096];
        ssize_t got = 0;
        do {
            got = ::read(state.answers, bytes, sizeof bytes);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            state.ended = true;
        } else {
            state.received.append(bytes, static_cast<std::size_t>(got));
        }
    }
}

bool WorkApart::Ended() const {
    return m_state->ended && m_state->received.empty();
}

} // namespace varnholt
