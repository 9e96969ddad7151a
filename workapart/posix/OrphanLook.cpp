#include "posix/OrphanLook.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace varnholt {

namespace {

// The standard streams too are the program's: a terminal's, or the pipe a
// caller reads to its end, which a process left in a dead mount would keep open.
void StandardStreamsToNothing() {
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        return;
    }
    for (int stream = 0; stream <= 2; ++stream) {
        ::dup2(nothing, stream);
    }
    if (nothing > 2) {
        ::close(nothing);
    }
}

} // namespace

pid_t StartOrphanLook(int answer, const std::function<void()> &look) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() != 0) {
            ::_exit(0);
        }
        // A process left in a dead mount must hold no connection of the
        // program's (the display's above all) open.
        ::close_range(3, static_cast<unsigned>(answer) - 1, 0);
        ::close_range(static_cast<unsigned>(answer) + 1, UINT_MAX, 0);
        StandardStreamsToNothing();
        // Nor the folder the program was started in: a process kept by a dead
        // mount would keep that folder's drive busy (a USB stick that cannot
        // be unmounted).
        if (::chdir("/") != 0) {
            ::_exit(1);
        }
        look();
        ::_exit(0);
    }
    return child;
}

void ReapOrphanLookStarter(pid_t starter) {
    while (::waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool RunOrphanLook(int answer, const std::function<void()> &look) {
    const pid_t starter = StartOrphanLook(answer, look);
    if (starter < 0) {
        return false;
    }
    ReapOrphanLookStarter(starter);
    return true;
}

} // namespace varnholt
