#pragma once

#include "HeldFolder.h"
#include "RunUntil.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace varnholt {

// Reading folders below a root the search was given, and a folder that cannot
// be read counts as empty: nothing here ever fails. A link where a game folder
// may be, or one named as the game's executable, is one a player made (a game
// moved to another drive and linked back): it is followed wherever it leads,
// for one look at what it leads to, and the walk never goes below it, so that
// no link can lead the walk over a whole disk or round a loop. Other links are
// followed only when they lead inside the root. Each folder is opened once and
// looked into through its descriptor; only a link costs a look at the whole
// path it leads to.
class SearchWalk {
public:
    // Nothing when `root` is no folder. `root` itself may be a link; what is
    // found is named below `root` as given. Every folder read is a step of
    // `progress`.
    [[nodiscard]] static std::optional<SearchWalk> Into(const std::filesystem::path &root,
                                                        Progress &progress);

    [[nodiscard]] const std::filesystem::path &Root() const { return m_root; }

    // `folder` (below the root) when it is a folder inside the root.
    [[nodiscard]] std::optional<std::filesystem::path>
    FolderInside(const std::filesystem::path &folder) const;

    // The folders in `folder`, through links that stay inside the root.
    [[nodiscard]] std::vector<std::filesystem::path>
    Subfolders(const std::filesystem::path &folder) const;

    // The folders 1 to `depth` levels below `base` that hold the game's
    // executable, its name in any letter case; a link among them is looked
    // through once and named as the link.
    [[nodiscard]] std::vector<std::filesystem::path>
    GameFoldersBelow(const std::filesystem::path &base, int depth) const;

    // The same below each of the folders `names` in `parent`, in turn; one of
    // them that is a link stands for the folder it leads to, wherever that is.
    [[nodiscard]] std::vector<std::filesystem::path>
    GameFoldersBelowEach(const std::filesystem::path &parent,
                         const std::vector<std::filesystem::path> &names, int depth) const;

private:
    SearchWalk(std::filesystem::path root, std::filesystem::path resolved, HeldFolder rootFolder,
               Progress &progress)
        : m_root(std::move(root))
        , m_resolved(std::move(resolved))
        , m_rootFolder(std::move(rootFolder))
        , m_progress(&progress) {}

    // `folder` open, when it is a folder inside the root.
    [[nodiscard]] std::optional<HeldFolder> OpenInside(const std::filesystem::path &folder) const;
    // Whether `path`, a link, leads to a folder inside the root.
    [[nodiscard]] bool LeadsInside(const std::filesystem::path &path) const;

    struct Listing {
        // The folders and the links (not yet followed), in name order, so that
        // what is found is offered in the same order every time.
        std::vector<HeldFolder::Entry> folders;
        bool holdsGame = false;
    };
    [[nodiscard]] Listing List(const HeldFolder &folder) const;

    // The game folders at and below `entry` of `parent`, `levels` more levels
    // deep, each ranked by its depth below the walk's base (twice the depth,
    // and one more for a link).
    void Look(const HeldFolder &parent, const HeldFolder::Entry &entry, int depth, int levels,
              std::vector<std::pair<int, std::filesystem::path>> &found) const;

    [[nodiscard]] std::vector<std::filesystem::path> GameFoldersIn(const HeldFolder &start,
                                                                   int depth) const;

    static constexpr std::size_t kFoldersPerThread = 256;
    [[nodiscard]] bool Inside(const std::filesystem::path &canonical) const;

    std::filesystem::path m_root;
    // Resolved, so that where a link leads can be compared with it.
    std::filesystem::path m_resolved;
    HeldFolder m_rootFolder;
    Progress *m_progress;
};

} // namespace varnholt
