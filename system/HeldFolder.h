#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace varnholt {

struct EnteredFolder;

// A folder held open to look into: each look names an entry relative to it,
// so that the system walks the path to the folder once, not again for each
// look (on Windows the looks go by path).
class HeldFolder {
public:
    enum class Kind { Folder, Link, File, Other };
    struct Entry {
        std::filesystem::path name;
        Kind kind;
    };

    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    ~HeldFolder();

    // Nothing when `path` is no folder that can be read; links are followed.
    [[nodiscard]] static std::optional<HeldFolder> Open(const std::filesystem::path &path);

    // The folder `name` in this one, not reached through a link; nothing when
    // there is none that can be read.
    [[nodiscard]] std::optional<HeldFolder> Sub(const std::filesystem::path &name) const;

    // The folder `name` in this one as Sub opens it; when there is none, whether
    // `name` is a link instead (looked up only when something is there, so
    // that a name that is missing costs one look).
    [[nodiscard]] EnteredFolder Enter(const std::filesystem::path &name) const;

    // Its entries, each of the kind the listing gives (a link not followed); an
    // entry that cannot be read is left out.
    [[nodiscard]] std::vector<Entry> List() const;

    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }

private:
    // What the system holds of the folder, each system's own: on POSIX the
    // open descriptor every look goes through; on Windows, where the looks go
    // by path, nothing.
    struct Held;

    HeldFolder(std::filesystem::path path, std::unique_ptr<Held> held);

    std::filesystem::path m_path;
    std::unique_ptr<Held> m_held;
};

// What HeldFolder::Enter found.
struct EnteredFolder {
    std::optional<HeldFolder> folder;
    bool link = false;
};

} // namespace varnholt
