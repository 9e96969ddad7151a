#pragma once

#include <functional>

namespace varnholt {

// Runs `look` in a grandchild process that holds none of the program's
// descriptors but `answer` (and the standard ones), and ends there: a look
// into a share that has stopped answering may stay stuck in it for good, and
// neither a thread of the program nor its end then waits for it. The child
// between them ends at once and is reaped here; the grandchild, an orphan, is
// reaped by the system whenever it ends. False when no process could be made.
// `look` runs in a forked copy of a program that may have other threads: it
// should make system calls only.
[[nodiscard]] bool RunOrphanLook(int answer, const std::function<void()> &look);

} // namespace varnholt
