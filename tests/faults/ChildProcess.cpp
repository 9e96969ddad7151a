/*
 * Runs a check in a forked process and turns its exit status or fatal signal into a message, and
 * switches a process to an unprivileged account.
 */
#include "ChildProcess.h"

#include <exception>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {

std::string RunInChild(const std::function<bool()> &body) {
    const pid_t child = fork();
    if (child == -1) {
        return "fork failed";
    }
    if (child == 0) {
        bool passed = false;
        try {
            passed = body();
        } catch (const std::exception &) {
        }
        // `_exit` skips the exit handlers and stdio buffers inherited from the parent; a caught
        // exception leaves `passed` false, so it exits with 1.
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return "waitpid failed";
    }
    if (WIFSIGNALED(status)) {
        return "the child was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return WEXITSTATUS(status) == 0 ? "" : "the child's check failed";
}

Account Nobody() {
    const passwd *entry = getpwnam("nobody");
    if (entry == nullptr) {
        throw std::runtime_error("no user named nobody");
    }
    return {entry->pw_uid, entry->pw_gid};
}

bool BecomeNobody() {
    const Account nobody = Nobody();
    // The user changes last: without root, the group calls would be refused.
    return setgroups(0, nullptr) == 0 && setresgid(nobody.group, nobody.group, nobody.group) == 0 &&
           setresuid(nobody.user, nobody.user, nobody.user) == 0;
}

} // namespace varnholt::test
