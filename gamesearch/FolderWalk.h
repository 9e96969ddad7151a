#pragma once

#include "RunUntil.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace varnholt {

// Reading folders below a root the search was given. A link is followed only
// when it leads to a place inside that root, and a folder that cannot be read
// counts as empty: nothing here ever fails.
class FolderWalk {
public:
    // Nothing when `root` is no folder. `root` itself may be a link. Every
    // folder read is a step of `progress`.
    [[nodiscard]] static std::optional<FolderWalk> Into(const std::filesystem::path &root,
                                                        Progress &progress);

    [[nodiscard]] const std::filesystem::path &Root() const { return m_root; }

    // `folder` (below the root) when it is a folder inside the root.
    [[nodiscard]] std::optional<std::filesystem::path>
    FolderInside(const std::filesystem::path &folder) const;

    // The folders in `folder`, through links that stay inside the root.
    [[nodiscard]] std::vector<std::filesystem::path>
    Subfolders(const std::filesystem::path &folder) const;

    // The folders 1 to `depth` levels below `base` that hold the game's
    // executable, its name in any letter case.
    [[nodiscard]] std::vector<std::filesystem::path>
    GameFoldersBelow(const std::filesystem::path &base, int depth) const;

private:
    FolderWalk(std::filesystem::path root, Progress &progress)
        : m_root(std::move(root))
        , m_progress(&progress) {}

    struct Listing {
        std::vector<std::filesystem::path> folders;
        bool holdsGame = false;
    };
    [[nodiscard]] Listing List(const std::filesystem::path &folder, bool withFolders) const;
    [[nodiscard]] std::vector<Listing> ListAll(const std::vector<std::filesystem::path> &folders,
                                               bool withFolders) const;

    // At most; never more than the machine's cores.
    static constexpr std::size_t kListingThreads = 8;
    static constexpr std::size_t kFoldersPerThread = 256;
    [[nodiscard]] bool Inside(const std::filesystem::path &canonical) const;

    // Resolved, so that where a link leads can be compared with it.
    std::filesystem::path m_root;
    Progress *m_progress;
};

} // namespace varnholt
