#include "AnswerWithin.h"

#include <future>
#include <system_error>
#include <thread>

namespace varnholt {

// A thread waiting on a network share does not keep a Windows process from
// ending, so the question is asked on a thread of its own.
std::optional<bool> AnswerWithin(std::function<bool()> question, std::chrono::milliseconds limit) {
    std::packaged_task<bool()> task(std::move(question));
    std::future<bool> answer = task.get_future();
    try {
        std::thread(std::move(task)).detach();
    } catch (const std::system_error &) {
        return std::nullopt;
    }
    if (answer.wait_for(limit) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

} // namespace varnholt
