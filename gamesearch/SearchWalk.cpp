#include "SearchWalk.h"

#include "GameFolder.h"
#include "ShareOut.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

bool ByName(const HeldFolder::Entry &a, const HeldFolder::Entry &b) {
    return a.name.native() < b.name.native();
}

} // namespace

std::optional<SearchWalk> SearchWalk::Into(const fs::path &root, Progress &progress) {
    std::error_code error;
    fs::path resolved = fs::canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    std::optional<HeldFolder> folder = HeldFolder::Open(root);
    if (!folder) {
        return std::nullopt;
    }
    return SearchWalk(root, std::move(resolved), std::move(*folder), progress);
}

bool SearchWalk::Inside(const fs::path &canonical) const {
    const auto [rootEnd, pathAt] =
        std::mismatch(m_resolved.begin(), m_resolved.end(), canonical.begin(), canonical.end());
    // A root ending in a separator (/ or C:\) has an empty last element.
    return rootEnd == m_resolved.end() ||
           (std::next(rootEnd) == m_resolved.end() && rootEnd->empty());
}

bool SearchWalk::LeadsInside(const fs::path &path) const {
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    return !error && Inside(target) && fs::is_directory(target, error);
}

std::optional<HeldFolder> SearchWalk::OpenInside(const fs::path &folder) const {
    // Down from the root a name at a time, none of them a link: the usual way,
    // which costs one look per name.
    const fs::path below = folder.lexically_relative(m_root);
    if (!below.empty() && *below.begin() != "..") {
        std::optional<HeldFolder> at;
        bool linked = false;
        for (const fs::path &name : below) {
            if (name == ".") {
                continue;
            }
            // A step up may leave the root: where it leads decides, as for a link.
            if (name == "..") {
                linked = true;
                break;
            }
            const HeldFolder &parent = at ? *at : m_rootFolder;
            EnteredFolder next = parent.Enter(name);
            if (!next.folder) {
                // Missing, or no folder: nothing to follow.
                if (!next.link) {
                    return std::nullopt;
                }
                linked = true;
                break;
            }
            at = std::move(next.folder);
        }
        if (!linked) {
            return at ? std::move(at) : HeldFolder::Open(m_root);
        }
    }
    // Through a link, or named from outside the root: where it truly leads decides.
    if (!LeadsInside(folder)) {
        return std::nullopt;
    }
    return HeldFolder::Open(folder);
}

std::optional<fs::path> SearchWalk::FolderInside(const fs::path &folder) const {
    if (!OpenInside(folder)) {
        return std::nullopt;
    }
    return folder;
}

SearchWalk::Listing SearchWalk::List(const HeldFolder &folder) const {
    Listing listing;
    m_progress->Step();
    for (HeldFolder::Entry &entry : folder.List()) {
        const bool named = IsGameExecutableName(folder.Path() / entry.name);
        if (entry.kind == HeldFolder::Kind::Folder || entry.kind == HeldFolder::Kind::Link) {
            // The game's executable linked from wherever it lies is the player's.
            if (named && entry.kind == HeldFolder::Kind::Link &&
                IsGameExecutable(folder.Path() / entry.name)) {
                listing.holdsGame = true;
            }
            listing.folders.push_back(std::move(entry));
        } else if (named && entry.kind == HeldFolder::Kind::File &&
                   IsGameExecutable(folder.Path() / entry.name)) {
            listing.holdsGame = true;
        }
    }
    std::ranges::sort(listing.folders, ByName);
    return listing;
}

std::vector<fs::path> SearchWalk::Subfolders(const fs::path &folder) const {
    std::vector<fs::path> subfolders;
    if (const std::optional<HeldFolder> open = OpenInside(folder)) {
        for (const HeldFolder::Entry &entry : List(*open).folders) {
            if (entry.kind == HeldFolder::Kind::Folder || LeadsInside(open->Path() / entry.name)) {
                subfolders.push_back(folder / entry.name);
            }
        }
    }
    return subfolders;
}

void SearchWalk::Look(const HeldFolder &parent, const HeldFolder::Entry &entry, int depth,
                      int levels, std::vector<std::pair<int, fs::path>> &found) const {
    const bool link = entry.kind == HeldFolder::Kind::Link;
    const std::optional<HeldFolder> folder =
        link ? HeldFolder::Open(parent.Path() / entry.name) : parent.Sub(entry.name);
    if (!folder) {
        return;
    }
    const Listing listing = List(*folder);
    if (listing.holdsGame) {
        // A link is named as the player made it, not as where it leads; it
        // comes after the folders of its level, so that a folder also reached
        // through a link beside it keeps its own name.
        found.emplace_back(2 * depth + (link ? 1 : 0), parent.Path() / entry.name);
    }
    if (levels > 0 && !link) {
        for (const HeldFolder::Entry &sub : listing.folders) {
            Look(*folder, sub, depth + 1, levels - 1, found);
        }
    }
}

std::vector<fs::path> SearchWalk::GameFoldersBelow(const fs::path &base, int depth) const {
    const std::optional<HeldFolder> start = OpenInside(base);
    return start ? GameFoldersIn(*start, depth) : std::vector<fs::path>();
}

std::vector<fs::path> SearchWalk::GameFoldersBelowEach(const fs::path &parent,
                                                       const std::vector<fs::path> &names,
                                                       int depth) const {
    std::vector<fs::path> found;
    if (const std::optional<HeldFolder> open = OpenInside(parent)) {
        for (const fs::path &name : names) {
            EnteredFolder base = open->Enter(name);
            if (!base.folder && base.link) {
                base.folder = HeldFolder::Open(open->Path() / name);
            }
            if (base.folder) {
                std::ranges::move(GameFoldersIn(*base.folder, depth), std::back_inserter(found));
            }
        }
    }
    return found;
}

std::vector<fs::path> SearchWalk::GameFoldersIn(const HeldFolder &start, int depth) const {
    std::vector<fs::path> found;
    if (depth < 1) {
        return found;
    }
    // Each folder is listed once: its listing says whether it holds the game
    // and gives the folders of the next level. Each part of the first level
    // is walked to its depth by one thread, holding a folder open per level.
    const std::vector<HeldFolder::Entry> level = List(start).folders;
    std::vector<std::vector<std::pair<int, fs::path>>> parts(level.size());
    const auto lookRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            Look(start, level[i], 1, depth - 1, parts[i]);
        }
    };
    // A large Steam library holds thousands of games, each one listing.
    ShareOut(level.size(), kFoldersPerThread, lookRange);
    // Level by level, each in name order, as a walk a level at a time gives
    // them, its links last.
    std::vector<std::pair<int, fs::path>> all;
    for (auto &part : parts) {
        std::ranges::move(part, std::back_inserter(all));
    }
    std::ranges::stable_sort(all, {}, &std::pair<int, fs::path>::first);
    std::ranges::transform(all, std::back_inserter(found), [](auto &item) { return item.second; });
    return found;
}

} // namespace varnholt
