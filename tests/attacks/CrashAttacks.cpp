// The save killed at random moments: what it leaves, and what the next start
// and save make of it.
#include "Attacks.h"

#include "AttackSupport.h"
#include "WriteRadioMenu.h"

#include <system_error>

namespace varnholt::attack {

namespace fs = std::filesystem;

// Each round puts the old menu back, kills one save at a random moment and lets a second one run
// to its end. Root may add files to the folder here, and the kill must leave exactly kOld or kNew.
Report NormalKills(long kills) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // Each call starts a new child and returns its process id, so the same lambda serves the
    // timing runs, the killed save and the save that follows.
    const auto save = [&] {
        return Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kShorter, 1); });
    };
    const auto span = SaveSpan([&] { WriteBytes(game.menu, kOld); }, save);
    long torn = 0;
    long nextFailed = 0;
    long left = 0;
    for (long i = 0; i < kills; ++i) {
        WriteBytes(game.menu, kOld);
        KillAtRandom(save(), span);
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++torn;
        }
        // Exit status 0 is not enough: the bytes must be there as well. A menu that cannot be read
        // is an empty optional, which differs from kNew and so counts as a failure.
        if (Wait(save()) != 0 || ReadBytes(game.menu) != kNew) {
            ++nextFailed;
        }
        // Counted only after the second save, which has by then had its chance to clear away what
        // the killed one left.
        left += FilesBeside(game) > 0 ? 1 : 0;
    }
    return {torn + nextFailed + left,
            "normal save killed at random (within " + std::to_string(span.count()) +
                " us): " + std::to_string(torn) + " of " + std::to_string(kills) +
                " kills left a torn menu; the next save failed " + std::to_string(nextFailed) +
                " times and left files beside the menu " + std::to_string(left) + " times"};
}

Report InPlaceKills(long kills) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755); // nobody may not add files
    WriteBytes(game.menu, kOld);
    // The folder is closed to nobody, so a save can only write into the file itself, which nobody
    // must therefore own. WriteBytes keeps the owner, so once is enough for all rounds.
    Own(game.menu, nobody, 0644);
    const auto save = [&] {
        return Spawn(nobody, work.State(), [&] { return SaveTimes(game.folder, kShorter, 1); });
    };
    const auto span = SaveSpan([&] { WriteBytes(game.menu, kOld); }, save);
    long torn = 0;
    long unjournalled = 0;
    long tornAfterStart = 0;
    long nextFailed = 0;
    const fs::path journals = work.State() / "varnholt";
    for (long i = 0; i < kills; ++i) {
        WriteBytes(game.menu, kOld);
        KillAtRandom(save(), span);
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++torn;
            std::error_code none;
            // is_empty sets `none` before the right-hand side reads it. A journal folder that does
            // not exist makes is_empty return false with an error, and still counts as no journal.
            if (fs::is_empty(journals, none) || none) {
                ++unjournalled;
            }
        }
        // The same account and state folder as the killed save, and before any further save, so
        // that a repaired menu is the start's work alone.
        Wait(Spawn(nobody, work.State(), [&] { return StartUp(game.folder); }));
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++tornAfterStart;
        }
        if (Wait(save()) != 0 || ReadBytes(game.menu) != kNew) {
            ++nextFailed;
        }
    }
    // `torn` is reported but not added, because a save in place may be caught half written. What
    // fails is a torn menu with no journal, or one still torn after the start.
    return {unjournalled + tornAfterStart + nextFailed,
            "in-place save killed at random (within " + std::to_string(span.count()) +
                " us): " + std::to_string(torn) + " of " + std::to_string(kills) +
                " kills left a torn menu, " + std::to_string(unjournalled) +
                " of them without a journal; after the next start " +
                std::to_string(tornAfterStart) + " torn; the next save failed " +
                std::to_string(nextFailed) + " times"};
}

Report ForeignKills(long kills) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // The .bak of the round before has to go, or it would pass for a copy made in this round.
    const auto reset = [&] {
        std::error_code ignored;
        fs::remove(game.backup, ignored);
        WriteBytes(game.menu, kForeign);
    };
    const auto save = [&] {
        return Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kShorter, 1); });
    };
    const auto span = SaveSpan(reset, save);
    long stayed = 0;
    long partial = 0;
    long refused = 0;
    long lost = 0;
    long torn = 0;
    long left = 0;
    for (long i = 0; i < kills; ++i) {
        reset();
        KillAtRandom(save(), span);
        // Both are read before the next save can change them. A missing .bak differs from
        // kForeign, so beside kNew it counts as a lost menu, while beside kForeign it counts as
        // nothing.
        const auto menu = ReadBytes(game.menu);
        const auto backup = ReadBytes(game.backup);
        if (backup && menu == kForeign) {
            ++stayed;
        }
        if (backup && *backup != kForeign) {
            ++partial;
        }
        if (menu != kForeign && menu != kNew) {
            ++torn;
        }
        if (menu == kNew && backup != kForeign) {
            ++lost;
        }
        if (Wait(save()) != 0) {
            // Wherever the kill fell, a later save that succeeds must leave the foreign bytes in
            // the .bak. A round already counted as lost above can count again here.
            ++refused;
        } else if (ReadBytes(game.backup) != kForeign) {
            ++lost;
        }
        left += FilesBeside(game) > 0 ? 1 : 0;
    }
    // `stayed` is left out of the sum: a .bak beside the unchanged menu only shows that the kill
    // fell between the copy and the replacement.
    return {partial + refused + lost + torn + left,
            "a save of a foreign menu killed at random (within " + std::to_string(span.count()) +
                " us): " + std::to_string(stayed) + " of " + std::to_string(kills) +
                " runs left a .bak beside the unchanged menu, " + std::to_string(partial) +
                " of them partial; the next save was refused " + std::to_string(refused) +
                " times; old menu lost " + std::to_string(lost) + ", menu torn " +
                std::to_string(torn) +
                "; files left beside the menu and its .bak after the "
                "next save " +
                std::to_string(left)};
}

} // namespace varnholt::attack
