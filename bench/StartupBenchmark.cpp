// Start-up of the program against a bare dialog with the same controls, side by
// side in one run: time to map the window, time to its first paint and peak
// memory. The two are started in turn (ABBA order, so a drift of the machine
// falls on both alike), each pinned to the same CPU (or, given `all`, free to
// run on every CPU but the display server's, as on a player's machine, where
// the server is not held to a CPU that the program's threads take), in a game
// folder holding a saved voice manager menu. Given `cold`, the system's caches
// are dropped before each start (as root), so that both read everything from
// the disk. The X server tells the times: the map is its MapNotify, the first
// paint the first Damage on the mapped window, so neither program is changed
// to be measured. Peak memory is the process's maximum resident set once its
// first paint has been out for a moment.
//
// Usage: varnholt_startup_benchmark RUNS CPU|all [cold] PROGRAM BARE_DIALOG
// [ARGUMENT...] (DISPLAY set); the arguments go to the program alone.
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every key chosen, so each list shows a command.
const varnholt::MenuChoices kSavedMenu{
    varnholt::CatalogueKind::VoiceManager, {1, 9, 14, 27, 52, 64, 33, 22, 40, 15}, false};

// Long enough for anything a program does right after its first paint.
constexpr auto kSettle = std::chrono::milliseconds(150);
constexpr int kTimeoutMs = 10'000;
// Every CPU, in place of one.
constexpr int kAllCpus = -1;

// Written back and dropped: the next start reads its libraries, fonts and
// folders from the disk.
void DropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    if (!drop) {
        throw std::runtime_error("cannot drop the caches (not root?)");
    }
}

struct Sample {
    double mapMs;
    double paintMs;
    long peakKib;
};

struct XcbDisconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

class Probe {
public:
    Probe()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection.get())) {
            throw std::runtime_error("cannot connect to the X display");
        }
        const xcb_query_extension_reply_t *damage =
            xcb_get_extension_data(m_connection.get(), &xcb_damage_id);
        if (damage == nullptr || !damage->present) {
            throw std::runtime_error("the X server has no DAMAGE extension");
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection.get(),
                                            xcb_damage_query_version(m_connection.get(),
                                                                     XCB_DAMAGE_MAJOR_VERSION,
                                                                     XCB_DAMAGE_MINOR_VERSION),
                                            nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection.get());
    }

    // Starts `program` in `folder` on `cpu` and watches it until its first paint.
    [[nodiscard]] Sample Measure(const fs::path &program, const fs::path &folder, int cpu,
                                 bool cold, const std::vector<char *> &arguments = {}) {
        if (cold) {
            DropCaches();
        }
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child < 0) {
            throw std::runtime_error("fork failed");
        }
        if (child == 0) {
            cpu_set_t cpus;
            CPU_ZERO(&cpus);
            if (cpu == kAllCpus) {
                for (long each = 0; each < ::sysconf(_SC_NPROCESSORS_ONLN); ++each) {
                    CPU_SET(each, &cpus);
                }
                // bench/startup.sh runs this benchmark on the server's CPU,
                // which the programs are kept off.
                cpu_set_t server;
                CPU_ZERO(&server);
                if (sched_getaffinity(0, sizeof server, &server) == 0 &&
                    !CPU_EQUAL(&server, &cpus)) {
                    CPU_XOR(&cpus, &cpus, &server);
                }
            } else {
                CPU_SET(cpu, &cpus);
            }
            if (sched_setaffinity(0, sizeof cpus, &cpus) != 0 || chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            std::vector<char *> command{const_cast<char *>(program.c_str())};
            command.insert(command.end(), arguments.begin(), arguments.end());
            command.push_back(nullptr);
            execv(program.c_str(), command.data());
            _exit(127);
        }

        std::set<xcb_window_t> created;
        std::optional<xcb_window_t> mapped;
        std::optional<Clock::time_point> mapTime;
        std::optional<Clock::time_point> paintTime;
        while (!paintTime) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(NextEvent(), &free);
            if (!event) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                throw std::runtime_error(program.string() + " painted no window in time");
            }
            const Clock::time_point now = Clock::now();
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                // Watched from creation on: the first paint follows the map closely.
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection.get());
                xcb_damage_create(m_connection.get(), damage, create->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection.get());
                created.insert(create->window);
            } else if (type == XCB_MAP_NOTIFY && !mapped) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                if (created.contains(map->window)) {
                    mapped = map->window;
                    mapTime = now;
                }
            } else if (type == m_damageEvent && mapped) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                if (damage->drawable == *mapped) {
                    paintTime = now;
                }
            }
        }

        std::this_thread::sleep_for(kSettle);
        kill(child, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        using Ms = std::chrono::duration<double, std::milli>;
        return {Ms(*mapTime - start).count(), Ms(*paintTime - start).count(), usage.ru_maxrss};
    }

private:
    // The next event, or null after kTimeoutMs without one.
    xcb_generic_event_t *NextEvent() {
        xcb_connection_t *connection = m_connection.get();
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                return event;
            }
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            if (poll(&fd, 1, kTimeoutMs) <= 0 || xcb_connection_has_error(connection)) {
                return nullptr;
            }
        }
    }

    Connection m_connection;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
};

template <typename Value> [[nodiscard]] double LowerQuartile(std::vector<Value> values) {
    std::sort(values.begin(), values.end());
    // Linear interpolation between closest ranks.
    const double rank = 0.25 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return static_cast<double>(values[below]) * (1 - fraction) +
           static_cast<double>(values[above]) * fraction;
}

struct Series {
    std::vector<double> map;
    std::vector<double> paint;
    std::vector<long> peak;

    void Add(const Sample &sample) {
        map.push_back(sample.mapMs);
        paint.push_back(sample.paintMs);
        peak.push_back(sample.peakKib);
    }
};

void PrintRow(const char *what, double program, double bare, const char *unit) {
    std::printf("%-22s %10.2f %s %10.2f %s %8.3f\n", what, program, unit, bare, unit,
                program / bare);
}

} // namespace

int main(int argc, char *argv[]) {
    const bool cold = argc > 3 && std::string(argv[3]) == "cold";
    const int first = cold ? 4 : 3;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: %s RUNS CPU|all [cold] PROGRAM BARE_DIALOG [ARGUMENT...]\n",
                     argv[0]);
        return 2;
    }
    try {
        const int runs = std::stoi(argv[1]);
        const int cpu = std::string(argv[2]) == "all" ? kAllCpus : std::stoi(argv[2]);
        const fs::path program = fs::absolute(argv[first]);
        const fs::path bare = fs::absolute(argv[first + 1]);
        const std::vector<char *> arguments(argv + first + 2, argv + argc);

        varnholt::test::TestFolder game;
        game.AddGameExecutable();
        const varnholt::SaveOutcome saved = varnholt::WriteRadioMenu(kSavedMenu, game.Path());
        if (saved.result != varnholt::SaveOutcome::Result::Saved) {
            throw std::runtime_error("the menu was not saved: " + saved.message);
        }

        Probe probe;
        // Warm the page cache and the font caches before anything counts.
        (void)probe.Measure(program, game.Path(), cpu, false, arguments);
        (void)probe.Measure(bare, game.Path(), cpu, false);

        Series programRuns;
        Series bareRuns;
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                programRuns.Add(probe.Measure(program, game.Path(), cpu, cold, arguments));
                bareRuns.Add(probe.Measure(bare, game.Path(), cpu, cold));
            } else {
                bareRuns.Add(probe.Measure(bare, game.Path(), cpu, cold));
                programRuns.Add(probe.Measure(program, game.Path(), cpu, cold, arguments));
            }
        }

        std::printf("start-up%s, lower quartile of %d interleaved runs on %s\n",
                    cold ? " cold" : "", runs,
                    cpu == kAllCpus ? "every CPU but the server's"
                                    : ("CPU " + std::to_string(cpu)).c_str());
        std::printf("%-22s %13s %13s %8s\n", "", "program", "bare dialog", "ratio");
        PrintRow("window mapped", LowerQuartile(programRuns.map), LowerQuartile(bareRuns.map),
                 "ms ");
        PrintRow("first paint", LowerQuartile(programRuns.paint), LowerQuartile(bareRuns.paint),
                 "ms ");
        PrintRow("peak memory", LowerQuartile(programRuns.peak) / 1024,
                 LowerQuartile(bareRuns.peak) / 1024, "MiB");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup benchmark: %s\n", error.what());
        return 1;
    }
    return 0;
}
