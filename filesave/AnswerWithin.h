#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace varnholt {

// Asks `question` and waits at most `limit` for its answer; nothing when it did
// not answer in time, as a look into a share that has stopped answering does.
// The question is then left behind and nothing waits for it, not even the end
// of the program: on Linux it is asked in a child process holding none of the
// program's descriptors, since a thread stuck in a dead FUSE or network mount
// cannot be killed and would keep the whole process from ending.
[[nodiscard]] std::optional<bool> AnswerWithin(std::function<bool()> question,
                                               std::chrono::milliseconds limit);

} // namespace varnholt
