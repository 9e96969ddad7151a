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
    // The question is asked by a grandchild: the child ends at once and is
    // reaped here, so that a question given up on leaves no zombie behind; the
    // grandchild, an orphan, is reaped by the system when it ends.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() != 0) {
            ::_exit(0);
        }
        // Only the answer's end stays open: a process left in a dead mount must
        // hold no connection of the program's (the display's above all) open.
        ::close_range(3, static_cast<unsigned>(answer[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(answer[1]) + 1, UINT_MAX, 0);
        const char verdict = question() ? 'y' : 'n';
        const bool written = ::write(answer[1], &verdict, 1) == 1;
        ::_exit(written ? 0 : 1);
    }
    ::close(answer[1]);
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    std::optional<bool> result;
    const auto end = std::chrono::steady_clock::now() + limit;
    pollfd readable{answer[0], POLLIN, 0};
    int ready = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // A signal may interrupt the wait before the answer is seen.
        ready = child > 0 ? ::poll(&readable, 1, static_cast<int>(std::max(left.count(), 0L))) : 0;
    } while (ready < 0 && errno == EINTR);
    char verdict = '\0';
    if (ready == 1 && ::read(answer[0], &verdict, 1) == 1) {
        result = verdict == 'y';
    }
    ::close(answer[0]);
    return result;
}

} // namespace varnholt
