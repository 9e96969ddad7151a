// The save and the reader, timed with Google Benchmark. The large-file reader
// benchmark also times `wc -l` on the same file and reports the ratio. With
// the options at the end, one kind of work only, for bench/save-calls.sh to
// count its system calls.
#include "MenuFormat.h"
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

using varnholt::test::kMenuFile;
using varnholt::test::TestFolder;

// Shared by the benchmarks here, so that they save, read and lock the same menu text.
const varnholt::MenuChoices kChoices{
    varnholt::CatalogueKind::VoiceManager, {1, 0, 14, 0, 52, 64, 0, 22, 0, 15}, false};

void SaveInGameFolder(benchmark::State &state) {
    TestFolder game;
    game.AddGameExecutable();
    for (auto _ : state) {
        const varnholt::SaveOutcome outcome = varnholt::WriteRadioMenu(kChoices, game.Path());
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(SaveInGameFolder)->Unit(benchmark::kMicrosecond);

void ReadSavedMenu(benchmark::State &state) {
    TestFolder game;
    game.AddGameExecutable();
    (void)varnholt::WriteRadioMenu(kChoices, game.Path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnholt::ReadRadioMenu(game.Path()));
    }
    // Iterations times the size of the saved file, from which the library reports bytes per
    // second.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(game.Path() / kMenuFile)));
}
BENCHMARK(ReadSavedMenu)->Unit(benchmark::kMicrosecond);

// Saved menus one after another up to the largest file the reader takes:
// real lines, CR lines and all.
void ReadLargestMenu(benchmark::State &state) {
    TestFolder game;
    game.AddGameExecutable();
    const std::string menu = varnholt::RenderRadioMenu(kChoices);
    std::int64_t size = 0;
    {
        game.WriteFile(kMenuFile, "");
        // The inner block closes this stream, so that its buffered bytes are in the file before
        // the reader and wc open it.
        std::ofstream out(game.Path() / kMenuFile, std::ios::binary);
        // Adds whole menus only: with a menu of 30 bytes and a limit of 100, three copies would
        // make 90 bytes and a fourth would not fit.
        while (size + static_cast<std::int64_t>(menu.size()) <=
               static_cast<std::int64_t>(varnholt::menu_format::kLargestMenu)) {
            out << menu;
            size += static_cast<std::int64_t>(menu.size());
        }
    }
    // The path stands in single quotes, so that a space in it does not split the shell's command.
    const std::string wc = "wc -l < '" + (game.Path() / kMenuFile).string() + "' > /dev/null";
    double readSeconds = 0;
    double wcSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(varnholt::ReadRadioMenu(game.Path()));
        const auto read = std::chrono::steady_clock::now();
        if (std::system(wc.c_str()) != 0) {
            state.SkipWithError("wc -l failed");
        }
        const auto end = std::chrono::steady_clock::now();
        readSeconds += std::chrono::duration<double>(read - start).count();
        wcSeconds += std::chrono::duration<double>(end - read).count();
        // With UseManualTime only this span counts as the iteration's time; the run of wc between
        // two reads, with the start of its shell, goes into wcSeconds alone.
        state.SetIterationTime(std::chrono::duration<double>(read - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    // Megabytes are 10^6 bytes: 50 reads of 1,000,000 bytes in 0.05 s give 1000. The ratio below
    // is wc's time over the reader's, so 2 means that the reader took half as long.
    state.counters["reader_MBps"] = static_cast<double>(size) * iterations / readSeconds / 1e6;
    state.counters["wc_l_MBps"] = static_cast<double>(size) * iterations / wcSeconds / 1e6;
    state.counters["reader_vs_wc"] = wcSeconds / readSeconds;
}
BENCHMARK(ReadLargestMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

// How long a save waits on a lock that another program keeps on the menu
// before it says the menu is in use (meant: two seconds).
void SaveAgainstALockKeptByAnother(benchmark::State &state) {
    TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenuFile, varnholt::RenderRadioMenu(kChoices));
    // flock ties a lock to the open file, not to the process. The save opens the menu for itself
    // and so meets this lock as if another program held it.
    const int held = open((game.Path() / kMenuFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (held < 0 || flock(held, LOCK_EX) != 0) {
        state.SkipWithError("could not lock the menu");
        return;
    }
    for (auto _ : state) {
        const varnholt::SaveOutcome outcome = varnholt::WriteRadioMenu(kChoices, game.Path());
        benchmark::DoNotOptimize(outcome);
    }
    // Closing the only descriptor of this open file also drops the lock.
    close(held);
}
// Three rounds are enough, since each is mostly a fixed wait and not work that varies.
BENCHMARK(SaveAgainstALockKeptByAnother)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// Saves COUNT times as the window does: the menu read first, each save
// expecting what the one before it left.
bool SaveAsTheWindowDoes(const fs::path &game, int count) {
    std::optional<varnholt::FileState> expected = varnholt::ReadRadioMenu(game).file;
    for (int save = 0; save < count; ++save) {
        const varnholt::SaveOutcome outcome = varnholt::WriteRadioMenu(kChoices, game, expected);
        if (outcome.result != varnholt::SaveOutcome::Result::Saved) {
            return false;
        }
        expected = outcome.menu;
    }
    return true;
}

bool StartAsTheWindowDoes(const fs::path &game, int count) {
    for (int start = 0; start < count; ++start) {
        if (varnholt::ReadRadioMenu(game).problem) {
            return false;
        }
    }
    return true;
}

// The floor of a durable replacement by rename: a new file written, flushed,
// renamed over the old one, and the folder flushed.
bool BareSaveByRename(const fs::path &game, int count) {
    const std::string menu = varnholt::RenderRadioMenu(kChoices);
    const fs::path folder = (game / kMenuFile).parent_path();
    const fs::path temporary = folder / "bare.tmp";
    for (int save = 0; save < count; ++save) {
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written =
            file >= 0 &&
            write(file, menu.data(), menu.size()) == static_cast<ssize_t>(menu.size()) &&
            fdatasync(file) == 0 && close(file) == 0 &&
            rename(temporary.c_str(), (game / kMenuFile).c_str()) == 0;
        const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!written || directory < 0 || fsync(directory) != 0 || close(directory) != 0) {
            return false;
        }
    }
    return true;
}

// The floor of a replacement in place: the file written over, cut to length
// and flushed.
bool BareSaveInPlace(const fs::path &game, int count) {
    const std::string menu = varnholt::RenderRadioMenu(kChoices);
    for (int save = 0; save < count; ++save) {
        const int file = open((game / kMenuFile).c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0 ||
            pwrite(file, menu.data(), menu.size(), 0) != static_cast<ssize_t>(menu.size()) ||
            ftruncate(file, static_cast<off_t>(menu.size())) != 0 || fsync(file) != 0 ||
            close(file) != 0) {
            return false;
        }
    }
    return true;
}

// The floor of the start's read: the file opened, its size asked, read whole
// and closed.
bool BareRead(const fs::path &game, int count) {
    std::string bytes(varnholt::menu_format::kLargestMenu, '\0');
    for (int start = 0; start < count; ++start) {
        const int file = open((game / kMenuFile).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (file < 0 || fstat(file, &status) != 0 ||
            read(file, bytes.data(), static_cast<std::size_t>(status.st_size)) != status.st_size ||
            close(file) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// `--save GAME COUNT`, `--start GAME COUNT`, `--bare-save GAME COUNT`,
// `--bare-in-place GAME COUNT`, `--bare-read GAME COUNT`: only that work,
// COUNT times, in the game folder GAME.
int main(int argc, char *argv[]) {
    if (argc == 4) {
        const std::string_view mode = argv[1];
        const fs::path game = argv[2];
        const int count = std::atoi(argv[3]);
        bool (*const work)(const fs::path &, int) = mode == "--save"        ? SaveAsTheWindowDoes
                                                    : mode == "--start"     ? StartAsTheWindowDoes
                                                    : mode == "--bare-save" ? BareSaveByRename
                                                    : mode == "--bare-in-place" ? BareSaveInPlace
                                                    : mode == "--bare-read"     ? BareRead
                                                                                : nullptr;
        if (work != nullptr) {
            return work(game, count) ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
