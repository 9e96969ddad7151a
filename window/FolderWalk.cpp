#include "FolderWalk.h"

#include "GameFolder.h"
#include "MenuFormat.h"

#include <algorithm>
#include <system_error>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Compared in the path's own characters: on Windows they are wide.
bool IsGameExecutableName(const fs::path &name) {
    const auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c + 0; };
    return std::ranges::equal(name.native(), menu_format::kGameExecutable, {}, lower, lower);
}

} // namespace

std::optional<FolderWalk> FolderWalk::Into(const fs::path &root) {
    std::error_code error;
    fs::path resolved = fs::canonical(root, error);
    if (error || !fs::is_directory(resolved, error)) {
        return std::nullopt;
    }
    return FolderWalk(std::move(resolved));
}

bool FolderWalk::Inside(const fs::path &canonical) const {
    const auto [rootEnd, pathAt] =
        std::mismatch(m_root.begin(), m_root.end(), canonical.begin(), canonical.end());
    // A root ending in a separator (/ or C:\) has an empty last element.
    return rootEnd == m_root.end() || (std::next(rootEnd) == m_root.end() && rootEnd->empty());
}

std::optional<fs::path> FolderWalk::FolderInside(const fs::path &folder) const {
    std::error_code error;
    const fs::path resolved = fs::canonical(folder, error);
    if (error || !Inside(resolved) || !fs::is_directory(resolved, error)) {
        return std::nullopt;
    }
    return folder;
}

FolderWalk::Listing FolderWalk::List(const fs::path &folder) const {
    Listing listing;
    std::error_code error;
    for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
        // The type as the folder's listing gives it: no look-up per entry.
        fs::file_type type = entry->symlink_status(error).type();
        if (error) {
            continue;
        }
        if (type == fs::file_type::symlink) {
            const fs::path target = fs::canonical(entry->path(), error);
            if (error || !Inside(target)) {
                continue;
            }
            type = fs::status(target, error).type();
        }
        if (type == fs::file_type::directory) {
            listing.folders.push_back(entry->path());
        } else if (type == fs::file_type::regular &&
                   IsGameExecutableName(entry->path().filename()) && IsPlainFile(entry->path())) {
            listing.holdsGame = true;
        }
    }
    // In name order, so that what is found is offered in the same order every time.
    std::ranges::sort(listing.folders);
    return listing;
}

std::vector<fs::path> FolderWalk::Subfolders(const fs::path &folder) const {
    return List(folder).folders;
}

std::vector<fs::path> FolderWalk::GameFoldersBelow(const fs::path &base, int depth) const {
    std::vector<fs::path> found;
    const std::optional<fs::path> start = FolderInside(base);
    if (!start) {
        return found;
    }
    // Each folder is listed once: its listing says whether it holds the game
    // and gives the folders of the next level.
    std::vector<Listing> level{List(*start)};
    for (int i = 0; i < depth && !level.empty(); ++i) {
        std::vector<Listing> next;
        for (const Listing &listing : level) {
            for (const fs::path &subfolder : listing.folders) {
                Listing below = List(subfolder);
                if (below.holdsGame) {
                    found.push_back(subfolder);
                }
                if (i + 1 < depth) {
                    next.push_back(std::move(below));
                }
            }
        }
        level = std::move(next);
    }
    return found;
}

} // namespace varnholt
