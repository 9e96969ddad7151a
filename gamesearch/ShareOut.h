#pragma once

#include "UsableCores.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace varnholt {

// Does `work` on the items 0 to `count`, in ranges shared out among a few
// threads when there are at least `perThread` items for each: most of a
// search's time is the system's, which threads share out. Returns when all is
// done.
template <typename Work> void ShareOut(std::size_t count, std::size_t perThread, const Work &work) {
    // At most; never more than the processors the program may run on,
    // counted once (the count is read from the system each time it is asked
    // for): on one, helpers would only take turns with each other.
    constexpr std::size_t kThreads = 8;
    static const std::size_t cores = UsableCores();
    const std::size_t threads = std::min({kThreads, cores, count / perThread});
    std::vector<std::thread> helpers;
    std::size_t from = 0;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t to = count * t / threads;
        try {
            helpers.emplace_back([&work, from, to] { work(from, to); });
        } catch (const std::system_error &) {
            work(from, to);
        }
        from = to;
    }
    work(from, count);
    for (std::thread &helper : helpers) {
        helper.join();
    }
}

} // namespace varnholt
