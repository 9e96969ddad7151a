#include "GameSearch.h"

#include "FolderWalk.h"
#include "RunUntil.h"
#include "SteamLibraryFolders.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Far beyond any real list of libraries; a larger file is not Steam's.
constexpr std::uintmax_t kMaxLibraryListSize = 1 << 20;

// The Steam install itself, then the libraries its list names.
std::vector<fs::path> SteamLibraries(const fs::path &install) {
    std::vector<fs::path> libraries{install.lexically_normal()};
    const fs::path list = install / "steamapps" / "libraryfolders.vdf";
    std::error_code error;
    const std::uintmax_t size = fs::file_size(list, error);
    if (error || size > kMaxLibraryListSize) {
        return libraries;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream file(list, std::ios::binary);
    file.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (const auto folders = SteamLibraryFolders(text)) {
        for (const std::string &folder : *folders) {
            // Steam writes the file in UTF-8.
            const fs::path library = fs::path(std::u8string(folder.begin(), folder.end()));
            // A relative entry would depend on where the program is started.
            if (library.is_absolute()) {
                libraries.push_back(library.lexically_normal());
            }
        }
    }
    return libraries;
}

struct RootFindings {
    std::vector<fs::path> roots;
    std::vector<fs::path> gameFolders;
};

// The place a path names, so that the same place reached two ways is found
// once; worked out here, on the root's own thread, as it may need the disk.
fs::path Resolved(const fs::path &path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? path : resolved;
}

void AddResolved(std::vector<fs::path> &to, const std::vector<fs::path> &paths) {
    std::ranges::transform(paths, std::back_inserter(to), Resolved);
}

void SearchPrefix(const FolderWalk &walk, const fs::path &prefix, RootFindings &findings) {
    const std::optional<fs::path> driveC = walk.FolderInside(prefix / "drive_c");
    if (!driveC) {
        return;
    }
    findings.roots.push_back(Resolved(prefix));
    for (const fs::path &name : ProgramFolderNames()) {
        AddResolved(findings.gameFolders, walk.GameFoldersBelow(*driveC / name, 2));
    }
}

using Job = std::function<RootFindings(Progress &)>;

Job SteamLibraryJob(fs::path library) {
    return [library = std::move(library)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<FolderWalk> walk = FolderWalk::Into(library, progress)) {
            findings.roots.push_back(walk->Root());
            AddResolved(findings.gameFolders,
                        walk->GameFoldersBelow(walk->Root() / "steamapps" / "common", 1));
        }
        return findings;
    };
}

Job WinePrefixJob(fs::path prefix) {
    return [prefix = std::move(prefix)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<FolderWalk> walk = FolderWalk::Into(prefix, progress)) {
            SearchPrefix(*walk, walk->Root(), findings);
        }
        return findings;
    };
}

Job PrefixFolderJob(fs::path folder) {
    return [folder = std::move(folder)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<FolderWalk> walk = FolderWalk::Into(folder, progress)) {
            for (const fs::path &prefix : walk->Subfolders(walk->Root())) {
                SearchPrefix(*walk, prefix, findings);
            }
        }
        return findings;
    };
}

Job InstallFolderJob(fs::path folder) {
    return [folder = std::move(folder)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<FolderWalk> walk = FolderWalk::Into(folder, progress)) {
            findings.roots.push_back(walk->Root());
            AddResolved(findings.gameFolders, walk->GameFoldersBelow(walk->Root(), 2));
        }
        return findings;
    };
}

// Compared as text: this thread never waits on a disk.
void AddOnce(std::vector<fs::path> &paths, const fs::path &path) {
    if (std::ranges::find(paths, path) == paths.end()) {
        paths.push_back(path);
    }
}

} // namespace

GameSearchResult SearchForGame(const GamePlaces &places, TimeBudget budget) {
    std::vector<std::function<std::vector<fs::path>(Progress &)>> listJobs;
    for (const fs::path &install : places.steamInstalls) {
        listJobs.emplace_back([install](Progress &) { return SteamLibraries(install); });
    }
    std::vector<fs::path> libraries;
    for (const auto &listed : RunUntil(std::move(listJobs), budget)) {
        for (const fs::path &library : listed.value_or(std::vector<fs::path>())) {
            AddOnce(libraries, library);
        }
    }

    std::vector<Job> jobs;
    for (const fs::path &library : libraries) {
        jobs.push_back(SteamLibraryJob(library));
    }
    for (const fs::path &prefix : places.winePrefixes) {
        jobs.push_back(WinePrefixJob(prefix));
    }
    for (const fs::path &folder : places.prefixFolders) {
        jobs.push_back(PrefixFolderJob(folder));
    }
    for (const fs::path &folder : places.installFolders) {
        jobs.push_back(InstallFolderJob(folder));
    }

    GameSearchResult result;
    for (const auto &findings : RunUntil(std::move(jobs), budget)) {
        if (!findings) {
            continue;
        }
        for (const fs::path &root : findings->roots) {
            AddOnce(result.roots, root);
        }
        for (const fs::path &game : findings->gameFolders) {
            AddOnce(result.gameFolders, game);
        }
    }
    return result;
}

} // namespace varnholt
