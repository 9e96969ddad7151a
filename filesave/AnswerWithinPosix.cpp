#include "AnswerWithin.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace varnholt {

std::optional<bool> AnswerWithin(std::function<bool()> question, std::chrono::milliseconds limit) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only the answer's end stays open: a child left in a dead mount must
        // hold no connection of the program's (the display's above all) open.
        ::close_range(3, static_cast<unsigned>(answer[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(answer[1]) + 1, UINT_MAX, 0);
        const char verdict = question() ? 'y' : 'n';
        const bool written = ::write(answer[1], &verdict, 1) == 1;
        ::_exit(written ? 0 : 1);
    }
    ::close(answer[1]);
    std::optional<bool> result;
    const auto end = std::chrono::steady_clock::now() + limit;
    pollfd readable{answer[0], POLLIN, 0};
    int ready = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The child's end may interrupt the wait before its answer is seen.
        ready = child > 0 ? ::poll(&readable, 1, static_cast<int>(std::max(left.count(), 0L))) : 0;
    } while (ready < 0 && errno == EINTR);
    char verdict = '\0';
    if (ready == 1 && ::read(answer[0], &verdict, 1) == 1) {
        result = verdict == 'y';
        ::waitpid(child, nullptr, 0); // it ends as soon as it has answered
    }
    ::close(answer[0]);
    return result;
}

} // namespace varnholt
