// Two processes saving one menu at once.
#include "Attacks.h"

#include "AttackSupport.h"

namespace varnholt::attack {

namespace fs = std::filesystem;

// Sets two child processes saving different texts to one menu, and counts the saves that failed
// and a menu left neither old nor new. One test has nobody save a menu of their own in root's
// folder, so it is written in place; the other has root save normally and also counts files left
// beside the menu. Both collect the two children through Wait before they judge the menu.
Report InPlaceRaces(long rounds, int saves) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, nobody, 0644);
    long failedSaves = 0;
    long damaged = 0;
    for (long round = 0; round < rounds; ++round) {
        const pid_t first =
            Spawn(nobody, work.State(), [&] { return SaveTimes(game.folder, kLonger, saves); });
        const pid_t second =
            Spawn(nobody, work.State(), [&] { return SaveTimes(game.folder, kShorter, saves); });
        failedSaves += Wait(first) + Wait(second);
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++damaged;
        }
    }
    // Two processes make this many saves in each round: 1000 rounds of 20 are 40000 saves.
    const long total = rounds * 2 * saves;
    return {failedSaves + damaged,
            "two in-place saves of one menu at once: " + std::to_string(failedSaves) + " of " +
                std::to_string(total) + " saves failed; " + std::to_string(damaged) + " of " +
                std::to_string(rounds) + " rounds ended with a damaged menu"};
}

Report NormalRaces(long saves) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const int each = static_cast<int>(saves / 2);
    // Many processes of a few saves each: the races happen around the starts.
    long failed = 0;
    const int batch = 50;
    // With 10000 saves asked for, each side makes 5000, in 100 batches of 50.
    for (int done = 0; done < each; done += batch) {
        const pid_t first =
            Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kLonger, batch); });
        const pid_t second =
            Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kShorter, batch); });
        failed += Wait(first) + Wait(second);
    }
    // Counted after the last pair has ended, so no file here belongs to a save still running.
    const long left = FilesBeside(game);
    const bool whole = OldOrNew(game.menu, kOld, kNew);
    return {failed + left + (whole ? 0 : 1),
            "two normal saves in one folder at once: " + std::to_string(failed) + " of " +
                std::to_string(2L * each) + " failed; " + std::to_string(left) +
                " files left beside the menu; menu " + (whole ? "whole" : "DAMAGED")};
}

} // namespace varnholt::attack
