#pragma once

#include "RunUntil.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {

// A place of the search held by this process while it looks into it, so that
// a start never looks into a place where the work of an earlier start is
// still stuck: a dead mount keeps a process that looked into it until the
// mount answers or goes, and each start would otherwise leave one more there.
// On POSIX a lock in the user's private runtime folder, which the system lets
// go when the process holding it ends, however late that is. On Windows
// nothing is held: the search runs on a thread of the program, and nothing of
// it outlives the program.
class PlaceHold {
public:
    // Holds nothing.
    PlaceHold() = default;
    explicit PlaceHold(std::string key)
        : m_key(std::move(key)) {}
    PlaceHold(PlaceHold &&other) noexcept
        : m_key(std::exchange(other.m_key, {})) {}
    PlaceHold &operator=(PlaceHold &&other) noexcept {
        if (this != &other) {
            Release();
            m_key = std::exchange(other.m_key, {});
        }
        return *this;
    }
    PlaceHold(const PlaceHold &) = delete;
    PlaceHold &operator=(const PlaceHold &) = delete;
    ~PlaceHold() { Release(); }

private:
    void Release();

    // Empty when nothing is held.
    std::string m_key;
};

// `place` held for as long as the hold lives, together with every other hold
// of it in this process (a place's walks share it); nothing when another
// process holds it. The place is named by its path alone: to know it by its
// identity would take a look at it, the very look a dead mount never answers.
// Where no private folder for the locks can be had, the hold holds nothing and
// the place is looked into as any.
[[nodiscard]] std::optional<PlaceHold> HoldPlace(const std::filesystem::path &place);

// RunUntil, each job holding `places[i]`, the place it looks into, for as long
// as it runs (a job given up keeps its hold). A job whose place another
// process holds is not run: it gives nothing, as a job given up does.
template <typename Result>
[[nodiscard]] std::vector<std::optional<Result>>
RunHeldUntil(const std::vector<std::filesystem::path> &places,
             std::vector<std::function<Result(Progress &)>> jobs, TimeBudget budget) {
    std::vector<std::size_t> run;
    std::vector<std::function<Result(Progress &)>> held;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (std::optional<PlaceHold> hold = HoldPlace(places[i])) {
            run.push_back(i);
            held.emplace_back(
                [hold = std::make_shared<PlaceHold>(std::move(*hold)),
                 job = std::move(jobs[i])](Progress &progress) { return job(progress); });
        } else {
            // Let go at once: a walk told begun is told ended as it goes.
            jobs[i] = nullptr;
        }
    }
    std::vector<std::optional<Result>> results(jobs.size());
    std::vector<std::optional<Result>> ran = RunUntil(std::move(held), budget);
    for (std::size_t i = 0; i < run.size(); ++i) {
        results[run[i]] = std::move(ran[i]);
    }
    return results;
}

} // namespace varnholt
