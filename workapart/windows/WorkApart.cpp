#include "WorkApart.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace varnholt {

// Shared with the thread, which may outlive the program's interest in it.
struct WorkApart::State {
    std::mutex mutex;
    std::condition_variable sent;
    std::deque<std::string> messages;
    bool ended = false;
};

std::optional<WorkApart> WorkApart::Start(std::function<void(const Send &)> work) {
    auto shared = std::make_shared<State>();
    try {
        // A thread waiting on a network share does not keep a Windows process
        // from ending.
        std::thread([shared, work = std::move(work)] {
            // Holds the state itself: the work may keep a copy of it on threads
            // of its own that outlive this one.
            work([shared](std::string_view message) {
                const std::lock_guard lock(shared->mutex);
                shared->messages.emplace_back(message);
                shared->sent.notify_all();
            });
            const std::lock_guard lock(shared->mutex);
            shared->ended = true;
            shared->sent.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return std::nullopt;
    }
    return WorkApart(std::move(shared));
}

std::optional<std::string> WorkApart::Next(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_state->mutex);
    m_state->sent.wait_until(lock, until,
                             [this] { return !m_state->messages.empty() || m_state->ended; });
    if (m_state->messages.empty()) {
        return std::nullopt;
    }
    std::string message = std::move(m_state->messages.front());
    m_state->messages.pop_front();
    return message;
}

bool WorkApart::Ended() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->ended && m_state->messages.empty();
}

} // namespace varnholt
