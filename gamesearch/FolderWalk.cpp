#include "FolderWalk.h"

#include "GameFolder.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <thread>

namespace varnholt {

namespace fs = std::filesystem;

std::optional<FolderWalk> FolderWalk::Into(const fs::path &root, Progress &progress) {
    std::error_code error;
    fs::path resolved = fs::canonical(root, error);
    if (error || !fs::is_directory(resolved, error)) {
        return std::nullopt;
    }
    return FolderWalk(std::move(resolved), progress);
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

FolderWalk::Listing FolderWalk::List(const fs::path &folder, bool withFolders) const {
    Listing listing;
    m_progress->Step();
    std::error_code error;
    for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
        // The listing's own types, which cost no look-up per entry; only a
        // link is looked up, to see where it leads.
        fs::file_type type = fs::file_type::none;
        if (entry->is_symlink(error)) {
            if (!withFolders && !IsGameExecutableName(entry->path())) {
                continue;
            }
            const fs::path target = fs::canonical(entry->path(), error);
            if (error || !Inside(target)) {
                continue;
            }
            type = fs::status(target, error).type();
        } else if (entry->is_directory(error)) {
            type = fs::file_type::directory;
        } else if (IsGameExecutableName(entry->path())) {
            type = fs::file_type::regular;
        }
        if (error) {
            continue;
        }
        if (type == fs::file_type::directory) {
            if (withFolders) {
                listing.folders.push_back(entry->path());
            }
        } else if (type == fs::file_type::regular && IsGameExecutable(entry->path())) {
            listing.holdsGame = true;
        }
    }
    // In name order, so that what is found is offered in the same order every time.
    std::ranges::sort(listing.folders, {}, &fs::path::native);
    return listing;
}

std::vector<fs::path> FolderWalk::Subfolders(const fs::path &folder) const {
    return List(folder, true).folders;
}

std::vector<FolderWalk::Listing> FolderWalk::ListAll(const std::vector<fs::path> &folders,
                                                     bool withFolders) const {
    std::vector<Listing> listings(folders.size());
    const auto listRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            listings[i] = List(folders[i], withFolders);
        }
    };
    // A large Steam library holds thousands of games, each one listing: most of
    // the time is the system's, which a few threads share out.
    const std::size_t threads =
        std::min({kListingThreads, std::size_t{std::thread::hardware_concurrency()},
                  folders.size() / kFoldersPerThread});
    std::vector<std::thread> helpers;
    std::size_t from = 0;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t to = folders.size() * t / threads;
        try {
            helpers.emplace_back(listRange, from, to);
        } catch (const std::system_error &) {
            listRange(from, to);
        }
        from = to;
    }
    listRange(from, folders.size());
    for (std::thread &helper : helpers) {
        helper.join();
    }
    return listings;
}

std::vector<fs::path> FolderWalk::GameFoldersBelow(const fs::path &base, int depth) const {
    std::vector<fs::path> found;
    const std::optional<fs::path> start = FolderInside(base);
    if (!start) {
        return found;
    }
    // Each folder is listed once: its listing says whether it holds the game
    // and gives the folders of the next level.
    std::vector<fs::path> level = List(*start, true).folders;
    for (int i = 0; i < depth && !level.empty(); ++i) {
        // The last level's folders are not looked into.
        std::vector<Listing> listings = ListAll(level, i + 1 < depth);
        std::vector<fs::path> next;
        for (std::size_t f = 0; f < level.size(); ++f) {
            if (listings[f].holdsGame) {
                found.push_back(level[f]);
            }
            std::ranges::move(listings[f].folders, std::back_inserter(next));
        }
        level = std::move(next);
    }
    return found;
}

} // namespace varnholt
