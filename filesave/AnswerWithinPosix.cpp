/*
 * Runs the question in a separate process that writes one byte into a pipe, and polls the other
 * end until the deadline.
 */
#include "AnswerWithin.h"

#include "OrphanLook.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace varnholt {

std::optional<bool> AnswerWithin(std::function<bool()> question, std::chrono::milliseconds limit) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const bool asked = RunOrphanLook(answer[1], [&question, &answer] {
        const char verdict = question() ? 'y' : 'n';
        const bool written = ::write(answer[1], &verdict, 1) == 1;
        ::_exit(written ? 0 : 1);
    });
    ::close(answer[1]);
    std::optional<bool> result;
    const auto end = std::chrono::steady_clock::now() + limit;
    pollfd readable{answer[0], POLLIN, 0};
    int ready = 0;
    do {
        // Worked out anew on each pass, so signals don't lengthen the wait: interrupted 200 ms
        // into 500, poll gets at most 300 more. A negative timeout would wait forever, hence the
        // floor of 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // A signal may interrupt the wait before the answer is seen.
        ready = asked ? ::poll(&readable, 1, static_cast<int>(std::max(left.count(), 0L))) : 0;
    } while (ready < 0 && errno == EINTR);
    char verdict = '\0';
    // A pipe closed without an answer also makes poll return 1, but read then yields 0 bytes and
    // the result stays empty.
    if (ready == 1 && ::read(answer[0], &verdict, 1) == 1) {
        result = verdict == 'y';
    }
    ::close(answer[0]);
    return result;
}

} // namespace varnholt
