#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace varnholt {

// Asks `question` and waits at most `limit` for its answer; nothing when it did
// not answer in time, as a look into a share that has stopped answering does.
// The question is asked apart from the program (WorkApart) and then left
// behind: nothing waits for it, not even the end of the program.
[[nodiscard]] std::optional<bool> AnswerWithin(std::function<bool()> question,
                                               std::chrono::milliseconds limit);

} // namespace varnholt
