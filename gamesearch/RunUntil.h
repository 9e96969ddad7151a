#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace varnholt {

// Counted by a job at each step it makes, so that a job at work can be told
// from one stuck in a look-up.
class Progress {
public:
    void Step() {
        m_steps.fetch_add(1, std::memory_order_relaxed);
        if (m_told) {
            m_told();
        }
    }
    [[nodiscard]] std::uint64_t Steps() const { return m_steps.load(std::memory_order_relaxed); }

    // `told` is called at each step, on the thread that steps, for as long as
    // the job goes on, given up or not; set by the job before its first step.
    void TellEachStep(std::function<void()> told) { m_told = std::move(told); }

private:
    std::atomic<std::uint64_t> m_steps{0};
    std::function<void()> m_told;
};

// How long jobs are waited for: a job that makes no step for `stall` is given
// up, and none is waited for longer than `total`.
struct TimeBudget {
    std::chrono::milliseconds stall;
    std::chrono::milliseconds total;
};

// Runs each job on a thread of its own and waits for them within `budget`. A
// job given up is left to end by itself (a look-up on a dead mount cannot be
// called off) and gives nothing; so a job owns everything it uses.
template <typename Result>
[[nodiscard]] std::vector<std::optional<Result>>
RunUntil(std::vector<std::function<Result(Progress &)>> jobs, TimeBudget budget) {
    using Clock = std::chrono::steady_clock;
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::optional<Result>> results;
        std::vector<Progress> progress;
        std::vector<bool> running;
    };
    const auto shared = std::make_shared<Shared>();
    shared->results.resize(jobs.size());
    shared->progress = std::vector<Progress>(jobs.size());
    shared->running.assign(jobs.size(), false);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::lock_guard lock(shared->mutex);
        try {
            std::thread([shared, i, job = std::move(jobs[i])] {
                Result result = job(shared->progress[i]);
                const std::lock_guard lock(shared->mutex);
                shared->results[i] = std::move(result);
                shared->running[i] = false;
                shared->done.notify_all();
            }).detach();
            shared->running[i] = true;
        } catch (const std::system_error &) {
            // No thread to be had: this job gives nothing, as if given up.
        }
    }

    const Clock::time_point end = Clock::now() + budget.total;
    std::vector<std::uint64_t> stepsSeen(jobs.size(), 0);
    std::vector<Clock::time_point> lastStep(jobs.size(), Clock::now());
    std::unique_lock lock(shared->mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        bool waiting = false;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!shared->running[i]) {
                continue;
            }
            if (const std::uint64_t steps = shared->progress[i].Steps(); steps != stepsSeen[i]) {
                stepsSeen[i] = steps;
                lastStep[i] = now;
            }
            waiting = waiting || now - lastStep[i] < budget.stall;
        }
        if (!waiting || now >= end) {
            return shared->results;
        }
        // Woken when a job ends; else looks at the steps again a few times per stall.
        shared->done.wait_until(lock, std::min(end, now + budget.stall / 4));
    }
}

} // namespace varnholt
