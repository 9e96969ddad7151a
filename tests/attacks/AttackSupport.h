#pragma once

// What the save attacks share: the menus they save, the accounts they save
// as, folders owned for them, and child processes to kill or race.
#include "MenuChoices.h"
#include "MenuScript.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace varnholt::attack {

using Clock = std::chrono::steady_clock;

// Of different lengths, so that new bytes over old ones without the truncate show.
inline const MenuChoices kLonger{
    CatalogueKind::VoiceManager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false};
inline const MenuChoices kShorter{CatalogueKind::Default, {3, 0, 5, 0, 7, 0, 9, 0, 11, 0}, true};
inline const std::string kOld = RenderRadioMenu(kLonger);
inline const std::string kNew = RenderRadioMenu(kShorter);
// A menu this program did not write: the same lines with Unix line ends.
inline const std::string kForeign = [] {
    std::string bytes = kOld;
    std::erase(bytes, '\r');
    return bytes;
}();

struct Account {
    uid_t user = 0;
    gid_t group = 0;
};

inline constexpr Account kRoot{0, 0};

// The unprivileged "nobody" account and its group.
[[nodiscard]] Account Nobody();

// Ends the attacks when their set-up fails, with the system's reason.
void Check(bool done, const std::string &what);

[[nodiscard]] std::optional<std::string> ReadBytes(const std::filesystem::path &path);
// Overwrites in place, so that owner, mode and links stay.
void WriteBytes(const std::filesystem::path &path, const std::string &bytes);
void Own(const std::filesystem::path &path, Account owner, mode_t mode);

// A working folder that everyone may pass through, removed at the end.
class WorkFolder {
public:
    WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    ~WorkFolder();

    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }
    // The player's own state folder, for saves run as nobody.
    [[nodiscard]] const std::filesystem::path &State() const { return m_state; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_state;
};

// A game folder below a working folder.
struct Game {
    std::filesystem::path folder;
    std::filesystem::path ui;
    std::filesystem::path menu;
    std::filesystem::path backup;
};

// Its menu folder owned by `uiOwner` with `uiMode`.
[[nodiscard]] Game MakeGame(const std::filesystem::path &work, Account uiOwner, mode_t uiMode);

// The old menu back before a round, with no state left of an earlier save;
// with `inPlace`, a second name linked to the menu, so that saves write it in
// place behind the journal.
void ResetOldMenu(const WorkFolder &work, const Game &game, bool inPlace);

// The names beside the menu other than its .bak.
[[nodiscard]] long FilesBeside(const Game &game);

[[nodiscard]] bool OldOrNew(const std::filesystem::path &menu, const std::string &old,
                            const std::string &fresh);

// A child process running `body`, as `account`, with the state folder set.
[[nodiscard]] pid_t Spawn(Account account, const std::filesystem::path &state,
                          const std::function<int()> &body);

// The exit status, or 128 + the signal.
int Wait(pid_t child);

// Failed saves out of `count`, as an exit status.
[[nodiscard]] int SaveTimes(const std::filesystem::path &game, const MenuChoices &choices,
                            int count);

// The start's first look at the menu, which finishes a save that was cut short.
int StartUp(const std::filesystem::path &game);

// What a child process said and how long it took; it is killed after `limit`.
struct Timed {
    std::string said;
    double seconds = 0;
    bool finished = false;
};

[[nodiscard]] Timed RunTimed(Account account, const std::filesystem::path &state,
                             std::chrono::seconds limit, const std::function<std::string()> &body);

[[nodiscard]] std::string OneLine(std::string text);

// The longest a save takes here from fork to exit, over a few unkilled runs,
// as the span in which the kills fall.
[[nodiscard]] std::chrono::microseconds SaveSpan(const std::function<void()> &prepare,
                                                 const std::function<pid_t()> &spawnSave);

// Kills `child` at a moment picked at random within `span` of now.
void KillAtRandom(pid_t child, std::chrono::microseconds span);

} // namespace varnholt::attack
