#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace varnholt::test {

// Runs `body` in a forked child, for limits and identities that must not stick
// to the test process. Empty when it returned true; otherwise what happened.
[[nodiscard]] std::string RunInChild(const std::function<bool()> &body);

struct Account {
    uid_t user;
    gid_t group;
};

// The unprivileged "nobody" account and its group.
[[nodiscard]] Account Nobody();

// Drops root for good: becomes nobody, without supplementary groups.
[[nodiscard]] bool BecomeNobody();

} // namespace varnholt::test
