#include "OrphanLook.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace varnholt {

bool RunOrphanLook(int answer, const std::function<void()> &look) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() != 0) {
            ::_exit(0);
        }
        // A process left in a dead mount must hold no connection of the
        // program's (the display's above all) open.
        ::close_range(3, static_cast<unsigned>(answer) - 1, 0);
        ::close_range(static_cast<unsigned>(answer) + 1, UINT_MAX, 0);
        look();
        ::_exit(0);
    }
    if (child < 0) {
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace varnholt
