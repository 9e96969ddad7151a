// The search for installed copies of the game, on a home with a large Steam
// library: warm (everything in the system's caches) and, as root with loop
// devices, cold (the library on a file system mounted afresh for each search);
// each without and with the newer places.
#include "GamePlaces.h"
#include "GameSearch.h"

#include "TestFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kGames = 4000;

void Touch(const fs::path &file) {
    std::ofstream(file, std::ios::binary) << "x";
}

// Steam's list of its two libraries, the home's own and one on a drive, as
// they are seen from `seenAs`.
void WriteSteamList(const fs::path &steam, const fs::path &seenAs) {
    fs::create_directories(steam / "steamapps");
    std::ofstream(steam / "steamapps/libraryfolders.vdf", std::ios::binary)
        << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\""
        << (seenAs / ".local/share/Steam").string() << "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\""
        << (seenAs / "drive/SteamLibrary").string() << "\"\n\t}\n}\n";
}

// A home with Steam: a library of kGames games (each a few files and two
// folders), the game among them, a second, smaller library, and a wine prefix.
// Steam's list names the libraries as they are seen from `seenAs`.
void MakeHome(const fs::path &home, const fs::path &seenAs) {
    const fs::path steam = home / ".local/share/Steam";
    const fs::path second = home / "drive/SteamLibrary";
    WriteSteamList(steam, seenAs);
    for (const auto &[library, games] : {std::pair{steam, kGames}, std::pair{second, kGames / 4}}) {
        for (int i = 0; i < games; ++i) {
            const fs::path game = library / "steamapps/common" / ("Game " + std::to_string(i));
            fs::create_directories(game / "data");
            fs::create_directories(game / "redist");
            for (const char *file :
                 {"game.exe", "readme.txt", "a.dll", "b.dll", "c.pak", "d.pak"}) {
                Touch(game / file);
            }
        }
    }
    const fs::path sof2 = steam / "steamapps/common/Soldier of Fortune II";
    fs::create_directories(sof2);
    Touch(sof2 / "SoF2MP.exe");
    for (int i = 0; i < 200; ++i) {
        fs::create_directories(home / ".wine/drive_c/Program Files" /
                               ("Vendor " + std::to_string(i)) / "Program");
    }
}

// The newer places on top: Steam as a Snap with a small library, a Proton
// prefix for each of 300 games in the large library, and two Windows drives
// mounted in `home`/mnt with their program folders and a Steam library.
void AddNewerPlaces(const fs::path &home, int driveLibraryGames = 500) {
    const fs::path snap = home / "snap/steam/common/.local/share/Steam/steamapps/common";
    for (int i = 0; i < 50; ++i) {
        fs::create_directories(snap / ("Snap Game " + std::to_string(i)) / "data");
    }
    const fs::path compatdata = home / ".local/share/Steam/steamapps/compatdata";
    for (int i = 0; i < 300; ++i) {
        const fs::path driveC = compatdata / std::to_string(100000 + i) / "pfx/drive_c";
        fs::create_directories(driveC / "Program Files/Common Files/System");
        fs::create_directories(driveC / "Program Files (x86)/Common Files/System");
        fs::create_directories(driveC / "users/steamuser/Documents");
    }
    for (const char *drive : {"c", "d"}) {
        const fs::path root = home / "mnt" / drive;
        for (int i = 0; i < 200; ++i) {
            fs::create_directories(root / "Program Files (x86)" / ("Vendor " + std::to_string(i)) /
                                   "Program");
            fs::create_directories(root / "Program Files" / ("Vendor " + std::to_string(i)) /
                                   "Program");
        }
        for (int i = 0; i < driveLibraryGames; ++i) {
            fs::create_directories(root / "SteamLibrary/steamapps/common" /
                                   ("Drive Game " + std::to_string(i)) / "data");
        }
        fs::create_directories(root / "Windows/System32");
    }
}

// The home of a player with many games: Steam with two libraries of 500 games
// each (the game in the second, on another drive), 300 Proton prefixes, Steam
// as a Snap with 50 games, and two Windows drives mounted in `home`/mnt with
// 400 program folders each; ~/.steam/steam a link to the install. Steam's list names the libraries
// as seen from `seenAs`.
void MakeLargeHome(const fs::path &home, const fs::path &seenAs) {
    const fs::path steam = home / ".local/share/Steam";
    const fs::path second = home / "drive/SteamLibrary";
    WriteSteamList(steam, seenAs);
    for (const fs::path &library : {steam, second}) {
        for (int i = 0; i < 500; ++i) {
            const fs::path game = library / "steamapps/common" / ("Game " + std::to_string(i));
            fs::create_directories(game / "data");
            for (const char *file : {"game.exe", "readme.txt", "a.dll", "c.pak"}) {
                Touch(game / file);
            }
        }
    }
    const fs::path sof2 = second / "steamapps/common/Soldier of Fortune II";
    fs::create_directories(sof2);
    Touch(sof2 / "SoF2MP.exe");
    // As Steam itself makes it: the same install by a second name.
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink("../.local/share/Steam", home / ".steam/steam");
    AddNewerPlaces(home, 0);
}

// Argument 0: the 4000-game home; 1: with the newer places; 2: the home of many games.
void MakeHomeFor(std::int64_t home, const fs::path &at, const fs::path &seenAs) {
    if (home == 2) {
        MakeLargeHome(at, seenAs);
        return;
    }
    MakeHome(at, seenAs);
    if (home != 0) {
        AddNewerPlaces(at);
    }
}

// False when the game was not found: the time budget ran out.
bool Search(const fs::path &home, varnholt::TimeBudget budget = varnholt::kRootTimeBudget) {
    const varnholt::GameSearchResult result = varnholt::SearchForGame(
        varnholt::LinuxGamePlaces(home, {},
                                  {home / "mnt", home / "media/player", home / "run/media/player"}),
        budget);
    benchmark::DoNotOptimize(result);
    return result.gameFolders.size() == 1;
}

void FindGameWarm(benchmark::State &state) {
    const varnholt::test::TestFolder folder;
    MakeHomeFor(state.range(0), folder.Path(), folder.Path());
    for (auto _ : state) {
        if (!Search(folder.Path())) {
            state.SkipWithError("the game was not found in time");
            break;
        }
    }
}
BENCHMARK(FindGameWarm)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Unmounting drops the kernel's caches of that file system; the image itself
// may still be in memory, so a spinning disk or a network drive is slower.
void FindGameCold(benchmark::State &state) {
    if (geteuid() != 0) {
        state.SkipWithError("needs root, to mount the library afresh for each search");
        return;
    }
    const varnholt::test::TestFolder folder;
    const fs::path tree = folder.Path() / "tree";
    const fs::path image = folder.Path() / "library.img";
    const fs::path mount = folder.Path() / "mnt";
    fs::create_directories(mount);
    // The paths inside must name the mounted home, where the search runs.
    MakeHomeFor(state.range(0), tree, mount);
    const std::string mountCommand =
        "mount -o loop,ro '" + image.string() + "' '" + mount.string() + "'";
    const std::string unmountCommand = "umount '" + mount.string() + "'";
    if (std::system(
            ("mkfs.ext4 -q -N 200000 -d '" + tree.string() + "' '" + image.string() + "' 400M")
                .c_str()) != 0) {
        state.SkipWithError("mkfs.ext4 failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (std::system(mountCommand.c_str()) != 0) {
            state.SkipWithError("the image could not be mounted");
            break;
        }
        state.ResumeTiming();
        // The whole time, even where it is more than the program waits.
        const bool found = Search(mount, {std::chrono::minutes(1), std::chrono::minutes(1)});
        state.PauseTiming();
        const bool unmounted = std::system(unmountCommand.c_str()) == 0;
        state.ResumeTiming();
        if (!found || !unmounted) {
            state.SkipWithError(found ? "the image could not be unmounted"
                                      : "the game was not found in time");
            break;
        }
    }
}
BENCHMARK(FindGameCold)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// `--make-home HOME`: only builds the home of many games in HOME;
// `--search HOME`: only searches it once. For bench/search-calls.sh, which
// counts the search's system calls.
int main(int argc, char *argv[]) {
    if (argc == 3 && std::string_view(argv[1]) == "--make-home") {
        MakeLargeHome(argv[2], argv[2]);
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--search") {
        return Search(argv[2]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
