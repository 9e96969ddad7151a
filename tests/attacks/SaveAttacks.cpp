// The save attacked as a crash, a second save and another user would attack
// it, each attack counted: kills at random moments, saves racing each other,
// other users' links and watchers, and files with more to them than bytes.
// Run by hand as root (scripts/attack-saves): it owns files for "nobody" and
// saves as nobody where the folder's permissions matter.
//   varnholt_save_attacks [--percent P] [ATTACK...]
// P scales every count (100: the full counts). Each attack prints one line
// ending in its count of failures; the status is 1 when any is not 0.
#include "Attacks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace varnholt::attack;

namespace {

struct Attack {
    const char *name;
    std::function<Report(double)> run;
};

long Scaled(double scale, long count) {
    return std::max(1L, static_cast<long>(count * scale));
}

} // namespace

int main(int argc, char **argv) {
    if (geteuid() != 0) {
        std::cerr << "run as root: the attacks own files for another user\n";
        return 2;
    }
    const std::vector<Attack> attacks{
        {"normal-kills", [](double s) { return NormalKills(Scaled(s, 3800)); }},
        {"in-place-kills", [](double s) { return InPlaceKills(Scaled(s, 6000)); }},
        {"in-place-races", [](double s) { return InPlaceRaces(Scaled(s, 1000), 20); }},
        {"normal-races", [](double s) { return NormalRaces(Scaled(s, 10000)); }},
        {"foreign-kills", [](double s) { return ForeignKills(Scaled(s, 2340)); }},
        {"folder-link", [](double) { return FolderLinkAsRoot(); }},
        {"flip-races", [](double s) { return FlipRaces(Scaled(s, 3749)); }},
        {"watch-private", [](double s) { return WatchPrivate(Scaled(s, 10000)); }},
        {"acl-xattr", [](double) { return AclAndAttributes(); }},
        {"hard-link", [](double) { return HardLink(); }},
        {"sparse", [](double) { return Sparse(); }},
        {"lock-held", [](double) { return LockHeldByAnother(); }},
        {"temporary-locked", [](double s) { return TemporaryLockedByAnother(Scaled(s, 100)); }},
        {"lookalike-copy", [](double s) { return LookAlikeCopy(Scaled(s, 200)); }},
        {"shared-state", [](double) { return SharedStateFolder(); }},
        {"sudo-env", [](double) { return SudoWithThePlayersEnvironment(); }},
        {"crash-rename", [](double s) { return CrashThenRename(Scaled(s, 3000)); }},
        {"fifo-leftovers", [](double s) { return PipesAndDevicesLikeLeftovers(Scaled(s, 200)); }},
        {"editor-trunc-normal",
         [](double s) { return LockFreeEditor(EditorKind::InPlace, false, Scaled(s, 2000)); }},
        {"editor-trunc-in-place",
         [](double s) { return LockFreeEditor(EditorKind::InPlace, true, Scaled(s, 2000)); }},
        {"editor-rename-normal",
         [](double s) { return LockFreeEditor(EditorKind::Renaming, false, Scaled(s, 2000)); }},
        {"editor-rename-in-place",
         [](double s) { return LockFreeEditor(EditorKind::Renaming, true, Scaled(s, 2000)); }},
        {"power-cut-states", [](double s) { return PowerCutStates(Scaled(s, 400)); }},
        {"shortened-edits", [](double s) { return ShortenedEdits(Scaled(s, 200)); }},
        {"kill-then-edit", [](double s) { return KillThenEdit(Scaled(s, 300)); }},
    };
    double scale = 1;
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--percent" && i + 1 < argc) {
            scale = std::atof(argv[++i]) / 100;
        } else {
            chosen.push_back(argument);
        }
    }
    long failures = 0;
    for (const Attack &attack : attacks) {
        if (!chosen.empty() &&
            std::find(chosen.begin(), chosen.end(), attack.name) == chosen.end()) {
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const Report report = attack.run(scale);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-15s %5ld  %s  [%.0f s]\n", attack.name, report.failures, report.line.c_str(),
                    seconds);
        std::fflush(stdout);
        failures += report.failures;
    }
    return failures == 0 ? 0 : 1;
}
