#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Work done where a look stuck in a dead mount cannot keep the program from
// ending: on Linux in a child process that holds none of the program's
// descriptors and is never waited for (a thread stuck in a dead FUSE or network
// mount cannot be killed and would keep the whole process); on Windows, where a
// stuck thread does not keep the process, on a thread of its own. The work
// sends what it finds as messages, read here in the order sent.
class WorkApart {
public:
    // Sends one message to the program.
    using Send = std::function<void(std::string_view message)>;

    // Nothing when no process or thread could be had.
    [[nodiscard]] static std::optional<WorkApart> Start(std::function<void(const Send &)> work);

    WorkApart(WorkApart &&) noexcept;
    WorkApart &operator=(WorkApart &&) noexcept;
    // Leaves the work behind: it ends by itself, and nothing waits for it.
    ~WorkApart();

    // The next message, waited for until `until`; nothing when none came by
    // then, or the work ended without sending more (Ended() then holds).
    [[nodiscard]] std::optional<std::string> Next(std::chrono::steady_clock::time_point until);

    // Whether the work has ended and every message it sent was read.
    [[nodiscard]] bool Ended() const;

    struct State;

private:
    explicit WorkApart(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace varnholt
