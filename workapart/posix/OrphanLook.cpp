#include "posix/OrphanLook.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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

// Through the system call itself: the C library's wrapper would ask for a
// newer C library than the portable build does.
int ProcessDescriptor(pid_t process) {
    return static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
}

// Hands `descriptor` over `socket` to the process at its other end.
void HandOver(int socket, int descriptor) {
    char none = 0;
    iovec byte{&none, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &byte;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &descriptor, sizeof(int));
    (void)::sendmsg(socket, &message, MSG_NOSIGNAL);
}

// The descriptor handed over `socket`; -1 when none was.
int TakeOver(int socket) {
    char none = 0;
    iovec byte{&none, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &byte;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC) <= 0) {
        return -1;
    }
    const cmsghdr *rights = CMSG_FIRSTHDR(&message);
    if (rights == nullptr || rights->cmsg_type != SCM_RIGHTS) {
        return -1;
    }
    int descriptor = -1;
    std::memcpy(&descriptor, CMSG_DATA(rights), sizeof(int));
    return descriptor;
}

// The program's orphans still running, each held by a process descriptor,
// which names that process and never a later one given its number.
std::mutex orphansLock;
std::vector<int> orphans;
bool endedAtExit = false;

// What the program left behind ends with it where the system lets it (a
// process in a dead mount ends only once the mount answers): a walk of a
// slow disk would otherwise go on for nothing.
void EndOrphans() {
    const std::lock_guard<std::mutex> hold(orphansLock);
    for (const int orphan : orphans) {
        (void)::syscall(SYS_pidfd_send_signal, orphan, SIGKILL, nullptr, 0);
    }
}

bool Ended(int orphan) {
    pollfd ended{orphan, POLLIN, 0};
    return ::poll(&ended, 1, 0) > 0;
}

void KeepOrphan(int orphan) {
    const std::lock_guard<std::mutex> hold(orphansLock);
    if (!endedAtExit) {
        endedAtExit = std::atexit(EndOrphans) == 0;
    }
    // Those that ended are let go, so that the program holds a descriptor only
    // for each orphan still running.
    std::erase_if(orphans, [](int held) {
        if (!Ended(held)) {
            return false;
        }
        ::close(held);
        return true;
    });
    orphans.push_back(orphan);
}

} // namespace

OrphanStarter StartOrphanLook(int answer, const std::function<void()> &look) {
    int handover[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, handover) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const pid_t orphan = ::fork();
        if (orphan != 0) {
            // The orphan cannot have been reaped yet: its parent is still here.
            if (orphan > 0) {
                HandOver(handover[1], ProcessDescriptor(orphan));
            }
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
    ::close(handover[1]);
    if (child < 0) {
        ::close(handover[0]);
        return {};
    }
    return {child, handover[0]};
}

void ReapOrphanLookStarter(OrphanStarter starter) {
    while (::waitpid(starter.process, nullptr, 0) < 0 && errno == EINTR) {
    }
    const int orphan = TakeOver(starter.handover);
    ::close(starter.handover);
    if (orphan >= 0) {
        KeepOrphan(orphan);
    }
}

bool RunOrphanLook(int answer, const std::function<void()> &look) {
    const OrphanStarter starter = StartOrphanLook(answer, look);
    if (starter.process < 0) {
        return false;
    }
    ReapOrphanLookStarter(starter);
    return true;
}

} // namespace varnholt
