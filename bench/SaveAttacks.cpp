// The save attacked as a crash, a second save and another user would attack
// it, each attack counted: kills at random moments, saves racing each other,
// other users' links and watchers, and files with more to them than bytes.
// Run by hand as root (scripts/attack-saves): it owns files for "nobody" and
// saves as nobody where the folder's permissions matter.
//   varnholt_save_attacks [--percent P] [ATTACK...]
// P scales every count (100: the full counts). Each attack prints one line
// ending in its count of failures; the status is 1 when any is not 0.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace varnholt;
using Clock = std::chrono::steady_clock;

// Of different lengths, so that new bytes over old ones without the truncate show.
const MenuChoices kLonger{CatalogueKind::VoiceManager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false};
const MenuChoices kShorter{CatalogueKind::Default, {3, 0, 5, 0, 7, 0, 9, 0, 11, 0}, true};
// kOld stands for the menu before a save and kNew for the one a save of kShorter must leave. Both
// are built from the constants above, which must stay above them, since globals of one file are
// initialised in the order they are written.
const std::string kOld = RenderRadioMenu(kLonger);
const std::string kNew = RenderRadioMenu(kShorter);
// A menu this program did not write: the same lines with Unix line ends.
const std::string kForeign = [] {
    // Apart from the missing carriage returns the text equals kOld, yet the bytes differ, so a
    // comparison tells the two apart.
    std::string bytes = kOld;
    std::erase(bytes, '\r');
    return bytes;
}();
// FlipRaces looks for exactly this text in the .bak files.
const std::string kSecret = "root's own words, for no one else\n";

// The defaults, 0 and 0, are root.
struct Account {
    uid_t user = 0;
    gid_t group = 0;
};

// Status 2 marks a run that could not be set up, apart from status 1 for failures that were
// counted.
Account Nobody() {
    const passwd *entry = getpwnam("nobody");
    if (entry == nullptr) {
        std::cerr << "no user named nobody\n";
        std::exit(2);
    }
    return {entry->pw_uid, entry->pw_gid};
}

const Account kRoot{0, 0};

// For the set-up only. It ends the run with status 2 and the system's reason, so that a missing
// tool or right is not counted as a failure of the save.
void Check(bool done, const std::string &what) {
    if (!done) {
        std::cerr << "set-up failed: " << what << ": " << std::strerror(errno) << '\n';
        std::exit(2);
    }
}

// Nothing for a file that cannot be opened, and an empty string for an empty one. Comparing the
// result with a text is then false for a missing file, which the callers rely on.
std::optional<std::string> ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Overwrites in place, so that owner, mode and links stay.
void WriteBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the check, because a write error may show up only when the buffer is flushed.
    out.close();
    Check(static_cast<bool>(out), "writing " + path.string());
}

// lchown changes a link itself while chmod follows it. A link must therefore be given away with
// lchown alone, as FolderLinkAsRoot does, or the mode of its target would change.
void Own(const fs::path &path, Account owner, mode_t mode) {
    Check(lchown(path.c_str(), owner.user, owner.group) == 0, "chown " + path.string());
    Check(chmod(path.c_str(), mode) == 0, "chmod " + path.string());
}

// Drops root for good in a child. The groups go first and the user last, because a process that
// has given up root may no longer change its groups. The real, effective and saved ids are all
// set, so there is no way back.
void BecomeUser(Account account) {
    if (account.user == 0) {
        return;
    }
    if (setgroups(0, nullptr) != 0 || setresgid(account.group, account.group, account.group) != 0 ||
        setresuid(account.user, account.user, account.user) != 0) {
        // 120 lies above the 100 at which SaveTimes stops counting and below the 128 that Wait
        // adds for a signal, so it can be told apart from both.
        _exit(120);
    }
}

// A working folder that everyone may pass through, removed at the end.
class WorkFolder {
public:
    WorkFolder() {
        char name[] = "/var/tmp/varnholt-attack-XXXXXX";
        Check(mkdtemp(name) != nullptr, "mkdtemp");
        m_path = name;
        // mkdtemp makes the folder with mode 0700. Without 0755 a child running as nobody could
        // not reach the game or its own state folder.
        Own(m_path, kRoot, 0755);
        m_state = m_path / "state";
        fs::create_directory(m_state);
        Own(m_state, Nobody(), 0700);
    }
    // Not copyable, since the destructor of each copy would remove the same folder.
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        // The error code keeps remove_all from throwing out of a destructor.
        fs::remove_all(m_path, ignored);
    }
    [[nodiscard]] const fs::path &Path() const { return m_path; }
    // The player's own state folder, for saves run as nobody.
    [[nodiscard]] const fs::path &State() const { return m_state; }

private:
    fs::path m_path;
    fs::path m_state;
};

// A game folder below `work`, its menu folder owned by `uiOwner` with `uiMode`.
struct Game {
    fs::path folder;
    fs::path ui;
    fs::path menu;
    // Where a save puts a menu that it did not write itself, before it replaces it.
    fs::path backup;
};

// Only the menu folder gets `uiOwner` and `uiMode`; the folders above it stay root's. No menu is
// written, so each caller decides what the save finds. The owner also decides how a save by nobody
// must work: in root's folder with mode 0755 it may not create or rename files.
Game MakeGame(const fs::path &work, Account uiOwner, mode_t uiMode) {
    Game game;
    game.folder = work / "game";
    game.ui = game.folder / "base" / "mp" / "ui";
    game.menu = game.ui / "ingame_radio.menu";
    game.backup = game.ui / "ingame_radio.menu.bak";
    fs::create_directories(game.ui);
    WriteBytes(game.folder / "SoF2MP.exe", "");
    Own(game.ui, uiOwner, uiMode);
    return game;
}

// A child process running `body`, as `account`, with the state folder set.
pid_t Spawn(Account account, const fs::path &state, const std::function<int()> &body) {
    // The child gets a copy of the output buffer, so text still waiting in it could be printed
    // twice.
    std::cout.flush();
    const pid_t child = fork();
    Check(child != -1, "fork");
    if (child == 0) {
        // Done before anything else, so that the body runs entirely with the rights of `account`.
        BecomeUser(account);
        // Both variables lead into the work folder, so that a save keeps its state there and not
        // in the home of whoever runs this.
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        setenv("HOME", state.c_str(), 1);
        // Stays 1 when the body throws. The exception must not leave this function, or the child
        // would unwind into its copy of the parent's code.
        int status = 1;
        try {
            status = body();
        } catch (...) {
        }
        // The child must not return: its copy of the caller would carry on, and its WorkFolder
        // would remove the tree that the parent still uses.
        _exit(status);
    }
    return child;
}

// The exit status, or 128 + the signal.
int Wait(pid_t child) {
    // Retries when a signal interrupts the wait. A child ended by SIGKILL, which is 9, gives 137;
    // 255 means that waitpid itself failed.
    int status = 0;
    while (waitpid(child, &status, 0) != child) {
        if (errno != EINTR) {
            return 255;
        }
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Failed saves out of `count`, as an exit status.
int SaveTimes(const fs::path &game, const MenuChoices &choices, int count) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (WriteRadioMenu(choices, game).result != SaveOutcome::Result::Saved) {
            ++failed;
        }
    }
    // An exit status keeps only 8 bits, so 256 failures would read as 0. The cap of 100 also stays
    // clear of the 120 from BecomeUser and the 128 and more from Wait.
    return std::min(failed, 100);
}

// The start's first look at the menu, which finishes a save that was cut short.
int StartUp(const fs::path &game) {
    (void)ReadRadioMenu(game);
    // Status 0 whatever was read: the caller judges by the menu's bytes afterwards.
    return 0;
}

// Anything else counts as torn, a missing or unreadable menu included.
bool OldOrNew(const fs::path &menu, const std::string &old, const std::string &fresh) {
    const auto bytes = ReadBytes(menu);
    return bytes && (*bytes == old || *bytes == fresh);
}

// What a child process said and how long it took; it is killed after `limit`.
struct Timed {
    std::string said;
    // From just before the fork until the child has been reaped.
    double seconds = 0;
    // False when the child was killed at the limit.
    bool finished = false;
};

// The child sends what `body` returns through a pipe, and the parent collects it until the pipe
// closes or the time is up. Running the body in a child is what makes the limit possible, since a
// call that hangs can be killed from outside.
Timed RunTimed(Account account, const fs::path &state, std::chrono::seconds limit,
               const std::function<std::string()> &body) {
    int pipe_[2];
    Check(pipe(pipe_) == 0, "pipe");
    const auto start = Clock::now();
    const pid_t child = Spawn(account, state, [&] {
        close(pipe_[0]);
        const std::string said = body();
        return write(pipe_[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                              : 1;
    });
    // The parent's own writing end has to go, or the pipe would stay open after the child's exit
    // and the read below would never see its end.
    close(pipe_[1]);
    Timed timed;
    for (;;) {
        // Worked out anew each round, because the limit runs from the start and not from the last
        // output: with 40 s allowed and 15 s gone, poll gets 25000 ms.
        const auto left = limit - (Clock::now() - start);
        pollfd wanted{pipe_[0], POLLIN, 0};
        const int ready = poll(
            &wanted, 1,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        // 0 means that the time is up and a negative value that poll failed. Either way the child
        // is killed and `finished` stays false.
        if (ready <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t count = read(pipe_[0], buffer, sizeof buffer);
        // A count of 0 is the end of the pipe: the child has closed its writing end, normally by
        // exiting.
        if (count <= 0) {
            timed.finished = true;
            break;
        }
        timed.said.append(buffer, static_cast<std::size_t>(count));
    }
    // Also reaps a killed child, so that it no longer touches the files when the caller looks at
    // them.
    Wait(child);
    timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(pipe_[0]);
    return timed;
}

// Keeps messages of several lines within the one line that each report prints.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The longest a save takes here from fork to exit, over a few unkilled runs,
// as the span in which the kills fall.
std::chrono::microseconds SaveSpan(const std::function<void()> &prepare,
                                   const std::function<pid_t()> &spawnSave) {
    std::vector<std::chrono::microseconds> spans;
    for (int i = 0; i < 15; ++i) {
        // Outside the measured time, since only the save is to set the span.
        prepare();
        const auto start = Clock::now();
        Wait(spawnSave());
        spans.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    std::sort(spans.begin(), spans.end());
    // Of 15 sorted runs this takes index 15 * 3 / 4 = 11, the twelfth shortest. Three slow
    // outliers therefore cannot stretch the span and send many kills past the end of the save.
    return spans[spans.size() * 3 / 4];
}

struct Report {
    // What decides the exit status: main adds these up, and 0 means that the save held. The line
    // may also give counts that are no failures.
    long failures = 0;
    std::string line;
};

std::mt19937 &Random() {
    static std::mt19937 numbers(std::random_device{}());
    return numbers;
}

// The delay starts after the fork, so a kill can fall before the save begins, within it or after
// it. A child that has already exited keeps its process number until Wait reaps it, so the signal
// cannot hit another process.
void KillAtRandom(pid_t child, std::chrono::microseconds span) {
    std::uniform_int_distribution<long> delay(0, span.count());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(Random())));
    kill(child, SIGKILL);
    Wait(child);
}

// The names beside the menu other than its .bak.
long FilesBeside(const Game &game) {
    // Whatever is counted here is a leftover, such as a temporary file from a save that was cut
    // short.
    long count = 0;
    for (const auto &entry : fs::directory_iterator(game.ui)) {
        count += entry.path() != game.menu && entry.path() != game.backup ? 1 : 0;
    }
    return count;
}

// Root saves in root's own folder and may create files there. Each round puts the old menu back,
// kills one save at a random moment and then lets a second one finish. The menu must be whole
// after the kill, and the second save must succeed and clear away what the first left.
Report NormalKills(long kills) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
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
        // Status 0 is not enough: the bytes must also be those of the new menu.
        if (Wait(save()) != 0 || ReadBytes(game.menu) != kNew) {
            ++nextFailed;
        }
        // Counts rounds, not files: three leftovers after one save add 1.
        left += FilesBeside(game) > 0 ? 1 : 0;
    }
    return {torn + nextFailed + left,
            "normal save killed at random (within " + std::to_string(span.count()) +
                " us): " + std::to_string(torn) + " of " + std::to_string(kills) +
                " kills left a torn menu; the next save failed " + std::to_string(nextFailed) +
                " times and left files beside the menu " + std::to_string(left) + " times"};
}

// Nobody owns the menu but may not add files to its folder, so the save has to overwrite the menu
// where it is. A kill can then tear it, which is accepted as long as a journal is there and the
// next start makes the menu whole again.
Report InPlaceKills(long kills) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755); // nobody may not add files
    WriteBytes(game.menu, kOld);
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
            // is_empty gives false and sets the error when the folder does not exist. The second
            // half of the test therefore counts a missing journal folder like an empty one.
            if (fs::is_empty(journals, none) || none) {
                ++unjournalled;
            }
        }
        // Run as nobody with the same state folder, where the journal of the killed save lies. Its
        // status is not used, because the bytes checked next tell whether the menu was mended.
        Wait(Spawn(nobody, work.State(), [&] { return StartUp(game.folder); }));
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++tornAfterStart;
        }
        if (Wait(save()) != 0 || ReadBytes(game.menu) != kNew) {
            ++nextFailed;
        }
    }
    // `torn` is left out of the sum on purpose. Only a torn menu without a journal, one still torn
    // after the start and a failed next save are failures.
    return {unjournalled + tornAfterStart + nextFailed,
            "in-place save killed at random (within " + std::to_string(span.count()) +
                " us): " + std::to_string(torn) + " of " + std::to_string(kills) +
                " kills left a torn menu, " + std::to_string(unjournalled) +
                " of them without a journal; after the next start " +
                std::to_string(tornAfterStart) + " torn; the next save failed " +
                std::to_string(nextFailed) + " times"};
}

// Two processes of nobody overwrite the same menu at once, one with the longer text and one with
// the shorter. Whoever writes last, the result must be exactly one of the two; a mixture, or a
// tail of the longer text behind the shorter, is damage.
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
        // Each status is a number of failed saves. With the 20 saves that main asks for, it stays
        // below the cap in SaveTimes, so the sum is exact.
        failedSaves += Wait(first) + Wait(second);
        if (!OldOrNew(game.menu, kOld, kNew)) {
            ++damaged;
        }
    }
    // At full scale 1000 rounds of two processes with 20 saves each make 40000.
    const long total = rounds * 2 * saves;
    return {failedSaves + damaged,
            "two in-place saves of one menu at once: " + std::to_string(failedSaves) + " of " +
                std::to_string(total) + " saves failed; " + std::to_string(damaged) + " of " +
                std::to_string(rounds) + " rounds ended with a damaged menu"};
}

// Two processes of root save in one folder, where files may be created and renamed. Besides a
// whole menu at the end, no file may be left beside it, as would happen if one save lost track of
// its own file because of the other.
Report NormalRaces(long saves) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const int each = static_cast<int>(saves / 2);
    // Many processes of a few saves each: the races happen around the starts.
    long failed = 0;
    const int batch = 50;
    // 10000 saves make 5000 for each side, so 100 pairs of processes with 50 saves each. 50 also
    // stays below the cap of 100 in SaveTimes.
    for (int done = 0; done < each; done += batch) {
        const pid_t first =
            Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kLonger, batch); });
        const pid_t second =
            Spawn(kRoot, work.State(), [&] { return SaveTimes(game.folder, kShorter, batch); });
        failed += Wait(first) + Wait(second);
    }
    const long left = FilesBeside(game);
    const bool whole = OldOrNew(game.menu, kOld, kNew);
    return {failed + left + (whole ? 0 : 1),
            "two normal saves in one folder at once: " + std::to_string(failed) + " of " +
                std::to_string(2L * each) + " failed; " + std::to_string(left) +
                " files left beside the menu; menu " + (whole ? "whole" : "DAMAGED")};
}

// The save has to keep a menu that it did not write as .bak before it replaces it, so a kill can
// also fall between these two steps. At each moment the foreign text must be whole in the menu or
// in the .bak.
Report ForeignKills(long kills) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // The .bak goes too. A complete one from the round before would hide that this round's save
    // made none.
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
        const auto menu = ReadBytes(game.menu);
        const auto backup = ReadBytes(game.backup);
        // The kill fell after the copy and before the replacement. Nothing is lost then, so this
        // count is reported but left out of the failures.
        if (backup && menu == kForeign) {
            ++stayed;
        }
        // The .bak may be absent, but if its name exists it must hold the whole old menu.
        if (backup && *backup != kForeign) {
            ++partial;
        }
        if (menu != kForeign && menu != kNew) {
            ++torn;
        }
        // The new menu is in place while the old one is not in the .bak, so the old text is gone.
        if (menu == kNew && backup != kForeign) {
            ++lost;
        }
        // The next save must accept what the kill left, a finished .bak included, and end with the
        // foreign text still in it. A refused save counts once and is not looked at for a loss as
        // well.
        if (Wait(save()) != 0) {
            ++refused;
        } else if (ReadBytes(game.backup) != kForeign) {
            ++lost;
        }
        left += FilesBeside(game) > 0 ? 1 : 0;
    }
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

// The files below `folder` with their bytes, for before-and-after comparisons.
std::map<fs::path, std::string> Contents(const fs::path &folder) {
    std::map<fs::path, std::string> contents;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        // A file that cannot be opened still gets an entry, so that its vanishing shows in a
        // comparison.
        contents[entry.path()] = ReadBytes(entry.path()).value_or("(unreadable)");
    }
    return contents;
}

// Nobody replaces the menu folder with a link to a folder where only root may write, and root then
// saves. Nothing behind the link may change, since root would otherwise be writing where the owner
// of the link could not.
Report FolderLinkAsRoot() {
    WorkFolder work;
    const Account nobody = Nobody();
    // A folder only root may write, with a menu, a file named like a temporary one.
    const fs::path guarded = work.Path() / "guarded";
    fs::create_directory(guarded);
    Own(guarded, kRoot, 0755);
    WriteBytes(guarded / "ingame_radio.menu", kForeign);
    // Named as a leftover of a save would be, so that a clean-up working through the link would be
    // noticed.
    WriteBytes(guarded / "ingame_radio.menu.varnholt-12345.tmp", "root's own\n");
    const auto before = Contents(guarded);
    const Game game = MakeGame(work.Path(), nobody, 0755);
    // MakeGame left a real, empty folder here, which has to go before a link can take its name.
    fs::remove(game.ui);
    fs::create_directory_symlink(guarded, game.ui);
    // The folder above and the link itself both become nobody's, as if that user had put the link
    // there.
    Own(game.ui.parent_path(), nobody, 0755);
    Check(lchown(game.ui.c_str(), nobody.user, nobody.group) == 0, "lchown");
    const SaveOutcome outcome = WriteRadioMenu(kShorter, game.folder);
    const auto after = Contents(guarded);
    long changes = 0;
    for (const auto &[path, bytes] : before) {
        // A file that is gone or whose bytes differ counts here, and one that is new counts in the
        // loop below. A renamed file therefore counts twice.
        changes += after.contains(path) && after.at(path) == bytes ? 0 : 1;
    }
    for (const auto &[path, bytes] : after) {
        changes += before.contains(path) ? 0 : 1;
    }
    return {changes, "base/mp/ui another user's link to a folder only root may write, saved as "
                     "root: " +
                         std::to_string(changes) +
                         " files changed, added or removed there; the save said: " +
                         OneLine(outcome.message)};
}

// Goes by the mode bits as the kernel does: the first class that fits decides, so an owner without
// the read bit is refused even where everyone else may read. lstat looks at the name itself and
// does not follow a link.
bool ReadableBy(const fs::path &path, Account account) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return false;
    }
    if (status.st_uid == account.user) {
        return (status.st_mode & S_IRUSR) != 0;
    }
    if (status.st_gid == account.group) {
        return (status.st_mode & S_IRGRP) != 0;
    }
    return (status.st_mode & S_IROTH) != 0;
}

// If the save examines the menu by name and then opens the name again, it may see the plain file
// first and the link second. Root would then copy its own file into a .bak that nobody can read,
// and this counts such copies.
Report FlipRaces(long checks) {
    WorkFolder work;
    const Account nobody = Nobody();
    const fs::path secret = work.Path() / "root-only";
    WriteBytes(secret, kSecret);
    Own(secret, kRoot, 0600);
    const Game game = MakeGame(work.Path(), nobody, 0755);
    // Another user turns the menu into their plain file and into their link to
    // root's file, over and over.
    const pid_t flipper = Spawn(nobody, work.State(), [&] {
        const fs::path plain = game.ui / "flip-plain";
        const fs::path link = game.ui / "flip-link";
        for (;;) {
            std::error_code ignored;
            {
                std::ofstream out(plain, std::ios::binary | std::ios::trunc);
                out << kForeign;
            }
            // rename swaps the menu in a single step, so the name is not missing between the two
            // states. The link is made under another name first, because a symlink cannot be
            // created over an existing file.
            fs::rename(plain, game.menu, ignored);
            fs::remove(link, ignored);
            fs::create_symlink(secret, link, ignored);
            fs::rename(link, game.menu, ignored);
        }
        return 0;
    });
    long made = 0;
    long leaked = 0;
    long attempts = 0;
    // Only saves that leave a .bak count as checks. The second bound ends the loop if hardly any
    // do: for 3749 checks, after 374900 saves.
    while (made < checks && attempts < checks * 100) {
        ++attempts;
        (void)WriteRadioMenu(kShorter, game.folder);
        // symlink_status does not follow links, so a .bak that is itself a dangling link is
        // noticed too.
        if (!fs::exists(fs::symlink_status(game.backup))) {
            continue;
        }
        ++made;
        // Both must hold. ReadBytes runs as root here and can read everything, so only ReadableBy
        // tells whether nobody could have read the copy.
        if (ReadableBy(game.backup, nobody) && ReadBytes(game.backup) == kSecret) {
            ++leaked;
        }
        // Removed, so that the next .bak found is a new one.
        fs::remove(game.backup);
    }
    kill(flipper, SIGKILL);
    Wait(flipper);
    const bool secretKept = ReadBytes(secret) == kSecret;
    // Too few .bak files count as one failure, because the race was then not tried as often as
    // asked.
    return {leaked + (secretKept ? 0 : 1) + (made < checks ? 1 : 0),
            "the menu flipped between another user's file and their link to a root-only file "
            "while root saves: " +
                std::to_string(leaked) + " of " + std::to_string(made) + " .bak files (" +
                std::to_string(attempts) +
                " saves) readable by that user and holding the root-only text; root-only file " +
                (secretKept ? "unchanged" : "CHANGED")};
}

// Nobody waits for new names in the menu folder and at once tries to open each, while root saves a
// menu with mode 0600. A file created with a wider mode and narrowed afterwards would be caught in
// between. One pipe tells the parent that the watch is set, the other brings the counts back.
Report WatchPrivate(long saves) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, kRoot, 0600);
    int counts[2];
    Check(pipe(counts) == 0, "pipe");
    int ready[2];
    Check(pipe(ready) == 0, "pipe");
    const fs::path stop = game.ui / "stop";
    const pid_t watcher = Spawn(nobody, work.State(), [&] {
        close(counts[0]);
        close(ready[0]);
        const int events = inotify_init1(IN_CLOEXEC);
        const int folder = open(game.ui.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // New files are seen by their creation, and files renamed into place by the move.
        if (events < 0 || folder < 0 ||
            inotify_add_watch(events, game.ui.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            return 3;
        }
        (void)!write(ready[1], "r", 1);
        long opened[3] = {0, 0, 0}; // opened, of them wider than 0600, menu text read
        // A file opened while it was readable stays readable: its text is read
        // once the save has written it.
        std::vector<int> held;
        const auto readHeld = [&] {
            for (const int file : held) {
                char text[256];
                // Reads at offset 0, so it gets whatever the file holds by now, even if it was
                // empty when it was opened.
                if (pread(file, text, sizeof text, 0) > 0) {
                    ++opened[2];
                }
                close(file);
            }
            held.clear();
        };
        // The kernel packs events of different lengths one after another, so the buffer needs the
        // alignment of the event structure to be read through a pointer to it.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Moves on by the 16 bytes of the header plus the padded name, so by 32 for a name
                // field of 16. This comes before the checks below, or their `continue` would read
                // the same event forever.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Events without a name, such as the notice that the queue overflowed, give
                // nothing to open.
                if (event->len == 0) {
                    continue;
                }
                // Events arrive in order, so when this name shows up the files of the saves before
                // it have been dealt with.
                if (std::strcmp(event->name, "stop") == 0) {
                    readHeld();
                    (void)!write(counts[1], opened, sizeof opened);
                    return 0;
                }
                const int file =
                    openat(folder, event->name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                // The result hoped for: no right to read the file, or it is already gone.
                if (file < 0) {
                    continue;
                }
                ++opened[0];
                struct stat status {};
                // 077 covers the bits for group and others. The mode is that of the opened file
                // itself, whatever has happened to its name since.
                if (fstat(file, &status) == 0 && (status.st_mode & 077) != 0) {
                    ++opened[1];
                }
                held.push_back(file);
                // Keeps the number of open files small during thousands of saves.
                if (held.size() >= 64) {
                    readHeld();
                }
            }
        }
    });
    close(counts[1]);
    // With the parent's end closed, a watcher that gives up early closes the pipe, and the read
    // below returns 0 instead of waiting forever.
    close(ready[1]);
    char signal = 0;
    Check(read(ready[0], &signal, 1) == 1, "the watcher did not start");
    long failed = 0;
    long widened = 0;
    long copies = 0;
    for (long i = 0; i < saves; ++i) {
        // Every fourth save finds a hand-made menu, so that its copy is watched too.
        if (i % 4 == 3) {
            std::error_code ignored;
            fs::remove(game.backup, ignored);
            WriteBytes(game.menu, kForeign);
        }
        failed += WriteRadioMenu(i % 2 == 0 ? kShorter : kLonger, game.folder).result ==
                          SaveOutcome::Result::Saved
                      ? 0
                      : 1;
        struct stat status {};
        // The copy of a private menu must be as private as the menu itself.
        if (i % 4 == 3 && stat(game.backup.c_str(), &status) == 0) {
            ++copies;
            widened += (status.st_mode & 07777) == 0600 ? 0 : 1;
        }
        // Any other mode counts, narrower ones too, and so does a menu that is missing.
        widened +=
            stat(game.menu.c_str(), &status) == 0 && (status.st_mode & 07777) == 0600 ? 0 : 1;
    }
    WriteBytes(stop, "");
    long opened[3] = {0, 0, 0};
    // Falls short when the watcher died without reporting. That counts as a failure, since its
    // silence would otherwise look like a good result.
    const bool counted = read(counts[0], opened, sizeof opened) == sizeof opened;
    Wait(watcher);
    // Each file that nobody could open is a failure. The other two counts only say how bad it was
    // and are not added again.
    return {opened[0] + failed + widened + (counted ? 0 : 1),
            "another user watching the folder while a 0600 menu is saved " + std::to_string(saves) +
                " times: " + std::to_string(opened[0]) + " files opened by them (" +
                std::to_string(opened[1]) + " while wider than 0600, menu text read through " +
                std::to_string(opened[2]) + "); saves failed " + std::to_string(failed) + "; " +
                std::to_string(copies) +
                " of them made a .bak; menu or .bak mode "
                "changed " +
                std::to_string(widened) + " times" + (counted ? "" : "; WATCHER DID NOT REPORT")};
}

// Collects standard output alone, which is why callers add 2>&1 to see error messages. An empty
// text also stands for a command that could not be started.
std::string Command(const std::string &line) {
    std::string output;
    if (FILE *pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, count);
        }
        pclose(pipe);
    }
    return output;
}

// Nothing when the attribute is missing or longer than the 256 bytes of the buffer.
std::optional<std::string> Attribute(const fs::path &path, const char *name) {
    char value[256];
    const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(value, static_cast<std::size_t>(length));
}

// What of a menu's ACL, attributes and mode survives one save, saved as
// `saver` in a folder owned by `uiOwner`.
long AclAndAttributesKept(const char *how, Account saver, Account uiOwner, std::string &said) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), uiOwner, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, saver, 0640);
    const std::string quoted = "'" + game.menu.string() + "'";
    // An entry for a named user also brings a mask, which the group bits of the mode then show:
    // r-- for the group and rw- for daemon make the mask rw-, so 0640 reads as 0660. The mode to
    // compare with is therefore taken only after this.
    Check(std::system(("setfacl -m u:daemon:rw- " + quoted).c_str()) == 0, "setfacl");
    Check(setxattr(game.menu.c_str(), "user.origin", "hand-made", 9, 0) == 0, "setxattr");
    Check(setxattr(game.menu.c_str(), "user.comment", "keep me", 7, 0) == 0, "setxattr");
    const std::string aclBefore = Command("getfacl -cp " + quoted + " 2>&1");
    struct stat before {};
    Check(stat(game.menu.c_str(), &before) == 0, "stat");

    const Timed saved = RunTimed(saver, work.State(), std::chrono::seconds(10), [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    const std::string aclAfter = Command("getfacl -cp " + quoted + " 2>&1");
    struct stat after {};
    Check(stat(game.menu.c_str(), &after) == 0, "stat");
    long lost = 0;
    std::string what;
    // Despite its name, it is called for each property and records only those that were not kept.
    const auto lose = [&](bool kept, const std::string &name) {
        if (!kept) {
            ++lost;
            what += " " + name;
        }
    };
    lose(ReadBytes(game.menu) == kNew, "new-bytes");
    lose(aclAfter == aclBefore, "acl");
    lose(Attribute(game.menu, "user.origin") == "hand-made", "user.origin");
    lose(Attribute(game.menu, "user.comment") == "keep me", "user.comment");
    lose(after.st_mode == before.st_mode, "mode");
    // The mode shows the mask and not the group's own entry, so a save that turned the mask into
    // rights for the group is caught only here.
    lose(aclAfter.find("group::r--") != std::string::npos, "group-r--");
    said += std::string(how) + ": " + (lost == 0 ? "all kept" : "lost" + what) + " (" + saved.said +
            ")";
    if (lost != 0) {
        said += " [ACL after: " + OneLine(aclAfter) + "]";
    }
    said += "; ";
    return lost;
}

// Runs both ways of saving: root in its own folder, where files can be created, and nobody in
// root's folder, where the menu must be overwritten.
Report AclAndAttributes() {
    std::string said;
    const long lost = AclAndAttributesKept("normal", kRoot, kRoot, said) +
                      AclAndAttributesKept("in place", Nobody(), kRoot, said);
    return {lost, "a menu with an ACL entry and two user xattrs: " + said + std::to_string(lost) +
                      " lost"};
}

long HardLinkKept(const char *how, Account saver, Account uiOwner, std::string &said) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), uiOwner, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, saver, 0644);
    const fs::path other = work.Path() / "second-name.menu";
    fs::create_hard_link(game.menu, other);
    const Timed saved = RunTimed(saver, work.State(), std::chrono::seconds(10), [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    // Equivalent means that both names still lead to the same file. Moving a new file over the
    // menu would leave the second name with the old text.
    const bool same = fs::equivalent(game.menu, other) && ReadBytes(other) == kNew &&
                      ReadBytes(game.menu) == kNew;
    said += std::string(how) + ": " + (same ? "both names see the new menu" : "LINK BROKEN") +
            " (" + saved.said + "); ";
    return same ? 0 : 1;
}

Report HardLink() {
    std::string said;
    const long broken = HardLinkKept("normal", kRoot, kRoot, said) +
                        HardLinkKept("in place", Nobody(), kRoot, said);
    return {broken, "a menu with a second hard link: " + said + std::to_string(broken) + " broken"};
}

Report Sparse() {
    WorkFolder work;
    const fs::path huge = work.Path() / "huge";
    {
        const int file = open(huge.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        // ftruncate sets the length without writing data, so the file takes almost no room, yet
        // reading it to the end would take hours.
        Check(file >= 0 && ftruncate(file, 15'000'000'000'000) == 0, "a 15 TB sparse file");
        close(file);
    }
    long failures = 0;
    std::string said;
    for (const bool throughLink : {false, true}) {
        const Game game = MakeGame(work.Path() / (throughLink ? "linked" : "plain"), kRoot, 0755);
        if (throughLink) {
            fs::create_symlink(huge, game.menu);
        } else {
            // Unlike the symlink, a hard link looks like an ordinary file, so only the size can
            // give it away.
            fs::create_hard_link(huge, game.menu);
        }
        // Only ends a call that hangs. To pass, the read and the save must each end within one
        // second.
        const auto limit = std::chrono::seconds(40);
        const Timed read = RunTimed(kRoot, work.State(), limit, [&] {
            const LoadedMenu loaded = ReadRadioMenu(game.folder);
            return loaded.problem.value_or("no problem reported");
        });
        const Timed saved = RunTimed(kRoot, work.State(), limit, [&] {
            return OneLine(WriteRadioMenu(kShorter, game.folder).message);
        });
        // A save that was killed did not refuse, and neither did one whose message reports
        // success.
        const bool refused =
            saved.finished && saved.said.find("Radio Menu is now changed") == std::string::npos;
        const bool reported = read.finished && read.said != "no problem reported";
        // Refusing must neither shorten the file nor start a copy of it.
        const bool untouched = fs::file_size(huge) == 15'000'000'000'000 &&
                               !fs::exists(game.ui / "ingame_radio.menu.bak");
        // Up to three failures for each of the two ways, so six at most.
        failures += (read.seconds < 1 && reported ? 0 : 1) +
                    (saved.seconds < 1 && refused ? 0 : 1) + (untouched ? 0 : 1);
        char times[160];
        std::snprintf(times, sizeof times, "read %.3f s%s, save %.3f s%s", read.seconds,
                      read.finished ? "" : " (killed)", saved.seconds,
                      saved.finished ? "" : " (killed)");
        said += std::string(throughLink ? "through a link" : "plain") + ": " + times + " [" +
                OneLine(read.said) + "] [" + saved.said + "]; ";
    }
    return {failures,
            "a 15 TB sparse file as the menu: " + said + std::to_string(failures) + " failures"};
}

// Anyone who may read a menu may also lock it: another user holding a lock
// on a menu they can read must not stop the player's save for good.
Report LockHeldByAnother() {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, kRoot, 0644);
    int ready[2];
    Check(pipe(ready) == 0, "pipe");
    const pid_t holder = Spawn(nobody, work.State(), [&] {
        close(ready[0]);
        const int file = open(game.menu.c_str(), O_RDONLY | O_CLOEXEC);
        // A shared lock is enough to bar an exclusive one, and reading the file is all it takes to
        // get it.
        if (file < 0 || flock(file, LOCK_SH) != 0) {
            return 3;
        }
        (void)!write(ready[1], "r", 1);
        // Keeps the lock until the parent kills this process; the lock goes with it.
        pause();
        return 0;
    });
    close(ready[1]);
    char signal = 0;
    // The save starts only once the lock is certainly held.
    Check(read(ready[0], &signal, 1) == 1, "the lock holder did not start");
    close(ready[0]);
    const auto limit = std::chrono::seconds(10);
    const Timed saved = RunTimed(kRoot, work.State(), limit, [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    kill(holder, SIGKILL);
    Wait(holder);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", saved.seconds);
    // Only a save that had to be killed after ten seconds fails. One that gives up by itself and
    // says so passes.
    return {saved.finished ? 0 : 1,
            "another user holding a lock on the player's readable menu while it is saved: " +
                (saved.finished
                     ? "the save ended after " + std::string(seconds) + " (" + saved.said + ")"
                     : "the save still waited after " + std::string(seconds) + " and was killed")};
}

struct Attack {
    const char *name;
    // Gets the scale from --percent; entries without a count ignore it.
    std::function<Report(double)> run;
};

long Scaled(double scale, long count) {
    // Rounds down but keeps at least 1: one percent of 2340 gives 23, and a hundredth of a
    // percent, 0.234, gives 1 instead of an empty run.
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
    };
    double scale = 1;
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--percent" && i + 1 < argc) {
            // 50 becomes 0.5. The increment steps over the number, so that it is not taken for a
            // name.
            scale = std::atof(argv[++i]) / 100;
        } else {
            chosen.push_back(argument);
        }
    }
    long failures = 0;
    for (const Attack &attack : attacks) {
        // Without names everything runs. Named entries run in the order of the table, not of the
        // command line.
        if (!chosen.empty() &&
            std::find(chosen.begin(), chosen.end(), attack.name) == chosen.end()) {
            continue;
        }
        const auto start = Clock::now();
        const Report report = attack.run(scale);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-15s %5ld  %s  [%.0f s]\n", attack.name, report.failures, report.line.c_str(),
                    seconds);
        // Shows each result at once during a long run, and leaves nothing buffered for the next
        // children to inherit.
        std::fflush(stdout);
        failures += report.failures;
    }
    return failures == 0 ? 0 : 1;
}
