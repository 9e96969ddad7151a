#pragma once

#include <sys/types.h>

#include <functional>

namespace varnholt {

// Runs `look` in a grandchild process that holds none of the program's
// descriptors but `answer` (its standard streams lead nowhere) and works in
// the root folder, not the program's (so `look` takes whole paths), and ends
// there: a look into a share that has stopped answering may stay stuck in it
// for good, and neither a thread of the program nor its end then waits for
// it. The child between them ends at once and is reaped here; the grandchild,
// an orphan, is reaped by the system whenever it ends, and ended by the
// program's own end where the system lets it (not while a dead mount keeps it). False when no
// process could be made. `look` runs in a forked copy of the program: once the program has other
// threads, it should make system calls only (a lock another thread held at the fork stays held in
// the copy). The game search, which allocates and starts threads of its own, is begun while the
// program has one thread.
[[nodiscard]] bool RunOrphanLook(int answer, const std::function<void()> &look);

// The child between the program and its orphan.
struct OrphanStarter {
    // -1 when no process could be made.
    pid_t process = -1;
    // Where it hands over the orphan's process descriptor.
    int handover = -1;
};

// RunOrphanLook, but the child between is left to the caller, who reaps it
// with ReapOrphanLookStarter when waiting for it holds nothing up (it ends at
// once, but not at once enough for a program's start).
[[nodiscard]] OrphanStarter StartOrphanLook(int answer, const std::function<void()> &look);
void ReapOrphanLookStarter(OrphanStarter starter);

} // namespace varnholt
