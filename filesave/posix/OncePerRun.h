#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace varnholt {

// The paths for which a run has done a piece of work it does once a run (the
// look for what killed saves left): the first ask for a path is told so, every
// later one is not.
class OncePerRun {
public:
    [[nodiscard]] bool First(const std::filesystem::path &path) {
        const std::lock_guard<std::mutex> held(m_guard);
        return m_done.insert(path).second;
    }

private:
    std::mutex m_guard;
    std::set<std::filesystem::path> m_done;
};

} // namespace varnholt
