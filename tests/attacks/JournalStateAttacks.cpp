// What a crash or a power cut can leave of a save in place, crafted, and the
// edits a player can make after one: the start must put back every state the
// save could have left, and nothing else.
#include "Attacks.h"

#include "AttackSupport.h"
#include "posix/Journal.h"

#include <cstdlib>
#include <random>

#include <sys/stat.h>

namespace varnholt::attack {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSector = 512;

// The journal of a save in place from `old` to `fresh` over the menu, which
// then holds `left`.
void CutShort(const WorkFolder &work, const Game &game, const std::string &old,
              const std::string &fresh, const std::string &left) {
    fs::remove_all(work.State() / "varnholt");
    WriteBytes(game.menu, old);
    struct stat status {};
    Check(stat(game.menu.c_str(), &status) == 0, "stat of the menu");
    Check(!WriteJournal(status, game.menu, old, fresh), "the journal");
    fs::resize_file(game.menu, 0);
    WriteBytes(game.menu, left);
}

// The menu after a start that looks at it, in a process of its own.
std::optional<std::string> AfterAStart(const WorkFolder &work, const Game &game) {
    Wait(Spawn(kRoot, work.State(), [&] { return StartUp(game.folder); }));
    return ReadBytes(game.menu);
}

// Its last `lines` lines removed, as an editor saves it.
std::string WithoutLastLines(std::string bytes, int lines) {
    for (int i = 0; i < lines && bytes.size() > 2; ++i) {
        const std::size_t end = bytes.rfind("\r\n", bytes.size() - 3);
        bytes.resize(end == std::string::npos ? 0 : end + 2);
    }
    return bytes;
}

} // namespace

Report PowerCutStates(long rounds) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // A save that lengthens the menu: after a power cut each sector is the
    // new one or not yet written, zeros past the old end.
    const std::string &old = kNew;
    const std::string &fresh = kOld;
    std::mt19937 numbers{std::random_device{}()};
    long notPutBack = 0;
    long tried = 0;
    for (long round = 0; round < rounds; ++round) {
        std::string left = old;
        left.resize(fresh.size(), '\0');
        for (std::size_t at = 0; at < fresh.size(); at += kSector) {
            if (numbers() % 2 == 0) {
                left.replace(at, std::min(kSector, fresh.size() - at), fresh.substr(at, kSector));
            }
        }
        if (left == fresh) {
            continue;
        }
        ++tried;
        CutShort(work, game, old, fresh, left);
        notPutBack += AfterAStart(work, game) == old ? 0 : 1;
    }
    return {notPutBack, "a power cut in a save in place that lengthens the menu (sectors new or "
                        "zeros): " +
                            std::to_string(notPutBack) + " of " + std::to_string(tried) +
                            " not put back"};
}

Report ShortenedEdits(long rounds) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // A save that shortens the menu was cut short; the player then removed
    // lines from the old menu, or from the new one, in an editor.
    std::mt19937 numbers{std::random_device{}()};
    long reverted = 0;
    for (long round = 0; round < rounds; ++round) {
        const std::string &base = round % 2 == 0 ? kOld : kNew;
        const std::string edited = WithoutLastLines(base, 1 + static_cast<int>(numbers() % 5));
        CutShort(work, game, kOld, kNew, edited);
        reverted += AfterAStart(work, game) == edited ? 0 : 1;
    }
    return {reverted, "an edit that shortens the menu after a cut-short save that shortens it: " +
                          std::to_string(reverted) + " of " + std::to_string(rounds) + " reverted"};
}

Report KillThenEdit(long kills) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const auto prepare = [&] { ResetOldMenu(work, game, /*inPlace=*/true); };
    const auto save = [&] {
        return Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kShorter, 1); });
    };
    const auto span = SaveSpan(prepare, save);
    long lost = 0;
    for (long i = 0; i < kills; ++i) {
        prepare();
        KillAtRandom(save(), span);
        // The player removes the last line of what the menu holds, as nano
        // writes: in place.
        const std::string edited = WithoutLastLines(ReadBytes(game.menu).value_or(""), 1);
        fs::resize_file(game.menu, 0);
        WriteBytes(game.menu, edited);
        lost += AfterAStart(work, game) == edited ? 0 : 1;
    }
    return {lost, "a save in place killed at random (within " + std::to_string(span.count()) +
                      " us), then its last line removed in an editor: " + std::to_string(lost) +
                      " of " + std::to_string(kills) + " edits lost"};
}

} // namespace varnholt::attack
