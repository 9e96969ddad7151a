#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace varnholt {

// Runs each job on a thread of its own and waits for them until `deadline`.
// A job still running then is left to end by itself (a look-up on a dead mount
// cannot be called off) and gives nothing; so a job owns everything it uses.
template <typename Result>
[[nodiscard]] std::vector<std::optional<Result>>
RunUntil(std::vector<std::function<Result()>> jobs,
         std::chrono::steady_clock::time_point deadline) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::optional<Result>> results;
        std::size_t running = 0;
    };
    const auto shared = std::make_shared<Shared>();
    shared->results.resize(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        {
            const std::lock_guard lock(shared->mutex);
            ++shared->running;
        }
        try {
            std::thread([shared, i, job = std::move(jobs[i])] {
                Result result = job();
                const std::lock_guard lock(shared->mutex);
                shared->results[i] = std::move(result);
                --shared->running;
                shared->done.notify_all();
            }).detach();
        } catch (const std::system_error &) {
            // No thread to be had: this job gives nothing, as if it had run late.
            const std::lock_guard lock(shared->mutex);
            --shared->running;
        }
    }
    std::unique_lock lock(shared->mutex);
    shared->done.wait_until(lock, deadline, [&shared] { return shared->running == 0; });
    return shared->results;
}

} // namespace varnholt
