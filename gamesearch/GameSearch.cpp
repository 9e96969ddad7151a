#include "GameSearch.h"

#include "FolderIdentity.h"
#include "MenuFormat.h"
#include "PlaceHold.h"
#include "PlainFile.h"
#include "RunUntil.h"
#include "SearchWalk.h"
#include "ShareOut.h"
#include "SteamLibraryFolders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

struct FoundFolder {
    // As it was reached: a link the player made keeps its own name.
    fs::path path;
    // So that one folder reached through two names is offered once.
    std::optional<FolderIdentity> identity;
    bool withMenu = false;
};

struct RootFindings {
    std::vector<fs::path> roots;
    std::vector<FoundFolder> found;
};

// Game folders found, known by their identity and noted when they hold a
// menu, on the root's own thread: both need the disk.
void AddFound(RootFindings &findings, const std::vector<fs::path> &folders) {
    for (const fs::path &folder : folders) {
        findings.found.push_back(
            {folder, IdentityOf(folder), IsPlainFile(folder / menu_format::MenuFile())});
    }
}

// Each folder once, the first name it was found by kept.
class OnceEach {
public:
    [[nodiscard]] bool First(const FoundFolder &folder) {
        if (folder.identity) {
            if (std::ranges::find(m_identities, *folder.identity) != m_identities.end()) {
                return false;
            }
            m_identities.push_back(*folder.identity);
        }
        if (std::ranges::find(m_paths, folder.path) != m_paths.end()) {
            return false;
        }
        m_paths.push_back(folder.path);
        return true;
    }

private:
    std::vector<FolderIdentity> m_identities;
    std::vector<fs::path> m_paths;
};

void AddTo(GameSearchResult &result, OnceEach &once, const std::vector<FoundFolder> &found) {
    for (const FoundFolder &folder : found) {
        if (once.First(folder)) {
            result.gameFolders.push_back(folder.path);
            if (folder.withMenu) {
                result.withMenu.push_back(folder.path);
            }
        }
    }
}

// A prefix offered for choosing is one the player set up; Steam's own, one per
// game, are many and are reached from their library.
enum class Offer { AsRoot, Not };

void SearchPrefix(const SearchWalk &walk, const fs::path &prefix, RootFindings &findings,
                  Offer offer = Offer::AsRoot) {
    if (offer == Offer::AsRoot) {
        if (!walk.FolderInside(prefix / "drive_c")) {
            return;
        }
        findings.roots.push_back(prefix);
    }
    AddFound(findings, walk.GameFoldersBelowEach(prefix / "drive_c", ProgramFolderNames(), 2));
}

using Job = std::function<RootFindings(Progress &)>;

Job SteamLibraryJob(fs::path library) {
    return [library = std::move(library)](Progress &progress) {
        RootFindings findings;
        const std::optional<SearchWalk> walk = SearchWalk::Into(library, progress);
        // A folder without steamapps is no library (a drive's top may be one).
        if (walk && walk->FolderInside(walk->Root() / "steamapps")) {
            findings.roots.push_back(walk->Root());
            AddFound(findings, walk->GameFoldersBelow(walk->Root() / "steamapps" / "common", 1));
        }
        return findings;
    };
}

// Each prefix costs a few folders' listings.
constexpr std::size_t kPrefixesPerThread = 32;

// The prefixes of Proton and of games added to Steam, which may hold a copy;
// apart from the library's games, so that a large library's two halves are
// read side by side.
Job SteamPrefixesJob(fs::path library) {
    return [library = std::move(library)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<SearchWalk> walk = SearchWalk::Into(library, progress)) {
            const std::vector<fs::path> games =
                walk->Subfolders(walk->Root() / "steamapps" / "compatdata");
            std::vector<RootFindings> parts(games.size());
            ShareOut(games.size(), kPrefixesPerThread, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    SearchPrefix(*walk, games[i] / "pfx", parts[i], Offer::Not);
                }
            });
            for (RootFindings &part : parts) {
                std::ranges::move(part.found, std::back_inserter(findings.found));
            }
        }
        return findings;
    };
}

Job WinePrefixJob(fs::path prefix) {
    return [prefix = std::move(prefix)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<SearchWalk> walk = SearchWalk::Into(prefix, progress)) {
            SearchPrefix(*walk, walk->Root(), findings);
        }
        return findings;
    };
}

Job PrefixFolderJob(fs::path folder) {
    return [folder = std::move(folder)](Progress &progress) {
        RootFindings findings;
        if (const std::optional<SearchWalk> walk = SearchWalk::Into(folder, progress)) {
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
        if (const std::optional<SearchWalk> walk = SearchWalk::Into(folder, progress)) {
            findings.roots.push_back(walk->Root());
            AddFound(findings, walk->GameFoldersBelow(walk->Root(), 2));
        }
        return findings;
    };
}

// A place's walk told begun when it is started, in the order of the places,
// so that the search is never told over while a walk is yet to begin; and
// told ended once: after its walk, or when the walk is dropped without having
// run (no thread to be had).
class Telling {
public:
    Telling(std::shared_ptr<const SearchNews> news, fs::path place)
        : m_news(std::move(news))
        , m_place(std::move(place)) {
        m_news->begun(m_place);
    }
    Telling(const Telling &) = delete;
    Telling &operator=(const Telling &) = delete;
    ~Telling() {
        if (!m_ended) {
            m_news->ended(m_place, {});
        }
    }

    void Ended(const GameSearchResult &found) {
        m_ended = true;
        m_news->ended(m_place, found);
    }

    [[nodiscard]] const SearchNews &News() const { return *m_news; }
    [[nodiscard]] const fs::path &Place() const { return m_place; }

private:
    std::shared_ptr<const SearchNews> m_news;
    fs::path m_place;
    bool m_ended = false;
};

// The job, telling `news` as it begins, goes on and ends.
Job Told(const std::shared_ptr<const SearchNews> &news, fs::path place, Job job) {
    auto telling = std::make_shared<Telling>(news, std::move(place));
    return [telling, job = std::move(job)](Progress &progress) {
        using Clock = std::chrono::steady_clock;
        // Shared by the threads that step, which tell one at a time.
        auto lastTold =
            std::make_shared<std::atomic<Clock::rep>>(Clock::now().time_since_epoch().count());
        if (telling->News().answering) {
            progress.TellEachStep([telling, lastTold] {
                const Clock::rep now = Clock::now().time_since_epoch().count();
                Clock::rep last = lastTold->load();
                if (Clock::duration(now - last) >= kAnsweringTold &&
                    lastTold->compare_exchange_strong(last, now)) {
                    telling->News().answering(telling->Place());
                }
            });
        }
        RootFindings findings = job(progress);
        GameSearchResult found;
        OnceEach once;
        AddTo(found, once, findings.found);
        telling->Ended(found);
        return findings;
    };
}

// Compared as text: this thread never waits on a disk.
void AddOnce(std::vector<fs::path> &paths, const fs::path &path) {
    if (std::ranges::find(paths, path) == paths.end()) {
        paths.push_back(path);
    }
}

// What the first reads give: Steam's lists of libraries, and the drives
// mounted in the folders for drives (which are themselves offered as roots).
struct Listed {
    std::vector<fs::path> libraries;
    std::vector<fs::path> drives;
    std::vector<fs::path> roots;
};
using ListJob = std::function<Listed(Progress &)>;

// The jobs, each with the place it looks into.
struct ListJobs {
    std::vector<ListJob> jobs;
    std::vector<fs::path> places;

    void Add(ListJob job, fs::path place) {
        jobs.push_back(std::move(job));
        places.push_back(std::move(place));
    }
};

void AddSteamListJobs(ListJobs &jobs, const std::vector<fs::path> &installs) {
    for (const fs::path &install : installs) {
        jobs.Add(
            [install](Progress &) {
                return Listed{SteamLibraries(install), {}, {}};
            },
            install);
    }
}

// Only the mount points' names are read, never what is mounted there: a dead
// drive stops its own search, not the others'.
ListJob DriveFolderJob(fs::path folder) {
    return [folder = std::move(folder)](Progress &progress) {
        Listed listed;
        if (const std::optional<SearchWalk> walk = SearchWalk::Into(folder, progress)) {
            listed.roots.push_back(walk->Root());
            for (const fs::path &drive : walk->Subfolders(walk->Root())) {
                listed.drives.push_back(drive.lexically_normal());
            }
        }
        return listed;
    };
}

// Which jobs answered.
std::vector<bool> Collect(ListJobs jobs, TimeBudget budget, Listed &into) {
    std::vector<bool> answered;
    for (const auto &listed : RunHeldUntil(jobs.places, std::move(jobs.jobs), budget)) {
        answered.push_back(listed.has_value());
        if (!listed) {
            continue;
        }
        for (const fs::path &library : listed->libraries) {
            AddOnce(into.libraries, library);
        }
        for (const fs::path &drive : listed->drives) {
            AddOnce(into.drives, drive);
        }
        for (const fs::path &root : listed->roots) {
            AddOnce(into.roots, root);
        }
    }
    return answered;
}

// Steam's lists of libraries, and the drives mounted in the folders for drives.
Listed ListLibrariesAndDrives(const GamePlaces &places, TimeBudget budget) {
    ListJobs jobs;
    AddSteamListJobs(jobs, places.steamInstalls);
    for (const fs::path &folder : places.driveFolders) {
        jobs.Add(DriveFolderJob(folder), folder);
    }
    Listed listed;
    Collect(std::move(jobs), budget, listed);
    for (const fs::path &drive : places.drives) {
        AddOnce(listed.drives, drive);
    }
    return listed;
}

// The drives' Steam lists, once the drives are known, added to `listed`: one
// job per drive, so that a drive that does not answer is given up once, not
// again for each of its places. Gives the program folders of the drives that
// answered.
std::vector<fs::path> ListDrivesLibraries(Listed &listed, TimeBudget budget) {
    ListJobs jobs;
    for (const fs::path &drive : listed.drives) {
        jobs.Add(
            [installs = DrivePlaces(drive).steamInstalls](Progress &progress) {
                Listed onDrive;
                for (const fs::path &install : installs) {
                    progress.Step();
                    std::ranges::move(SteamLibraries(install),
                                      std::back_inserter(onDrive.libraries));
                }
                return onDrive;
            },
            drive);
    }
    const std::vector<bool> answered =
        jobs.jobs.empty() ? std::vector<bool>() : Collect(std::move(jobs), budget, listed);
    std::vector<fs::path> installFolders;
    for (std::size_t i = 0; i < listed.drives.size(); ++i) {
        if (answered[i]) {
            std::ranges::move(DrivePlaces(listed.drives[i]).installFolders,
                              std::back_inserter(installFolders));
        }
    }
    return installFolders;
}

// The walks of the places, in the order they are searched, the place each
// walks, and the one it looks into.
struct Walks {
    std::vector<Job> jobs;
    std::vector<fs::path> places;
    std::vector<fs::path> held;

    void Add(Job job, fs::path place, fs::path into) {
        jobs.push_back(std::move(job));
        places.push_back(std::move(place));
        held.push_back(std::move(into));
    }
};

// The places to walk, each list in the order it is searched.
struct PlacesToWalk {
    std::vector<fs::path> libraries;
    std::vector<fs::path> winePrefixes;
    std::vector<fs::path> prefixFolders;
    std::vector<fs::path> installFolders;
};

// Each place once, known by its identity before any walk begins, so that one
// folder reached through two names (~/.steam/steam, which Steam makes a link,
// a drive mounted twice) is walked once, by the first name in the order of the
// places; a place that is not there is not walked at all. A place that does not
// answer is walked as it is named, and given up there as any.
PlacesToWalk Distinct(PlacesToWalk places, TimeBudget budget) {
    std::vector<std::vector<fs::path> *> lists{&places.libraries, &places.winePrefixes,
                                               &places.prefixFolders, &places.installFolders};
    std::vector<std::function<std::optional<FolderIdentity>(Progress &)>> jobs;
    std::vector<fs::path> held;
    for (const std::vector<fs::path> *list : lists) {
        for (const fs::path &place : *list) {
            jobs.emplace_back([place](Progress &) { return IdentityOf(place); });
            held.push_back(place);
        }
    }
    const auto identities = RunHeldUntil(held, std::move(jobs), budget);
    std::vector<FolderIdentity> seen;
    std::size_t at = 0;
    for (std::vector<fs::path> *list : lists) {
        std::vector<fs::path> kept;
        for (fs::path &place : *list) {
            const std::optional<std::optional<FolderIdentity>> &identity = identities[at++];
            if (identity && (!*identity || std::ranges::find(seen, **identity) != seen.end())) {
                continue;
            }
            if (identity) {
                seen.push_back(**identity);
            }
            kept.push_back(std::move(place));
        }
        *list = std::move(kept);
    }
    return places;
}

Walks PlaceWalks(const PlacesToWalk &places) {
    Walks walks;
    for (const fs::path &library : places.libraries) {
        walks.Add(SteamLibraryJob(library), library, library);
        walks.Add(SteamPrefixesJob(library), library / "steamapps" / "compatdata", library);
    }
    for (const fs::path &prefix : places.winePrefixes) {
        walks.Add(WinePrefixJob(prefix), prefix, prefix);
    }
    for (const fs::path &folder : places.prefixFolders) {
        walks.Add(PrefixFolderJob(folder), folder, folder);
    }
    for (const fs::path &folder : places.installFolders) {
        walks.Add(InstallFolderJob(folder), folder, folder);
    }
    return walks;
}

// What the walks that answered found, each once, in the order of the walks.
GameSearchResult Gathered(Walks walks, TimeBudget budget) {
    GameSearchResult result;
    OnceEach once;
    for (const auto &findings : RunHeldUntil(walks.held, std::move(walks.jobs), budget)) {
        if (!findings) {
            continue;
        }
        for (const fs::path &root : findings->roots) {
            AddOnce(result.roots, root);
        }
        AddTo(result, once, findings->found);
    }
    return result;
}

} // namespace

GameSearchResult SearchForGame(const GamePlaces &places, TimeBudget budget,
                               std::shared_ptr<const SearchNews> news) {
    Listed listed = ListLibrariesAndDrives(places, budget);
    std::vector<fs::path> installFolders = places.installFolders;
    std::ranges::move(ListDrivesLibraries(listed, budget), std::back_inserter(installFolders));

    Walks walks = PlaceWalks(Distinct(
        {listed.libraries, places.winePrefixes, places.prefixFolders, std::move(installFolders)},
        budget));
    if (news) {
        for (std::size_t i = 0; i < walks.jobs.size(); ++i) {
            walks.jobs[i] = Told(news, walks.places[i], std::move(walks.jobs[i]));
        }
    }
    GameSearchResult result = Gathered(std::move(walks), budget);
    for (const fs::path &root : listed.roots) {
        AddOnce(result.roots, root);
    }
    return result;
}

std::vector<fs::path> OrderedForChoosing(const GameSearchResult &result,
                                         const std::optional<fs::path> &remembered) {
    std::vector<fs::path> ordered = result.gameFolders;
    const auto rank = [&](const fs::path &folder) {
        return remembered && folder == *remembered                                   ? 0
               : std::ranges::find(result.withMenu, folder) != result.withMenu.end() ? 1
                                                                                     : 2;
    };
    std::ranges::stable_sort(ordered, {}, rank);
    return ordered;
}

} // namespace varnholt
