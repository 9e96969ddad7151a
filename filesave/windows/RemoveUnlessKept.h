#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

namespace varnholt {

// Removes a file this program has just created unless it is to stay.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(std::filesystem::path path)
        : m_path(std::move(path)) {}
    RemoveUnlessKept(const RemoveUnlessKept &) = delete;
    RemoveUnlessKept &operator=(const RemoveUnlessKept &) = delete;
    ~RemoveUnlessKept() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }

    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }
    void Keep() { m_path.clear(); }

private:
    std::filesystem::path m_path;
};

} // namespace varnholt
