// The journal's state folder attacked: shared with another user, linked by
// them, the player's under sudo -E, and a crash followed by a renamed game
// folder.
#include "Attacks.h"

#include "AttackSupport.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"
#include "posix/Journal.h"

#include <cstdio>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::attack {

namespace fs = std::filesystem;

namespace {

// What another user wants written into root's menu, long enough that a menu
// torn between it and the new menu can be made.
const std::string kPlanted = [] {
    // Stops at 1024 bytes or more beyond the length of kNew, so the cut at 1024 below leaves
    // planted bytes after it however short kNew is.
    std::string bytes;
    while (bytes.size() < kNew.size() + 1024) {
        bytes += "another user's bytes, for root's menu\r\n";
    }
    return bytes;
}();

// A menu that looks torn between the planted bytes and the new menu.
const std::string kTornByPlant = kNew.substr(0, 1024) + kPlanted.substr(1024);

// Follows links to the file itself, because a planted journal is made from the status of the real
// menu.
struct stat StatusOf(const fs::path &path) {
    struct stat status {};
    Check(stat(path.c_str(), &status) == 0, "stat " + path.string());
    return status;
}

// Writes, as `account`, a journal for the file with status `menu` that would
// put kPlanted back over kTornByPlant, and moves it into `folder`.
void PlantJournal(Account account, const fs::path &scratch, const fs::path &folder,
                  const struct stat &menu, const fs::path &path) {
    // The journal is written in a child running as the account, so the file belongs to that user.
    // It lands in varnholt/ under the scratch folder and is then renamed into place, which keeps
    // its owner but needs both folders on one filesystem. A true result from WriteJournal is taken
    // as a failure.
    Check(Wait(Spawn(account, scratch,
                     [&] {
                         if (WriteJournal(menu, path, kPlanted, kNew)) {
                             return 1;
                         }
                         for (const auto &entry : fs::directory_iterator(scratch / "varnholt")) {
                             fs::rename(entry.path(), folder / entry.path().filename());
                         }
                         return 0;
                     })) == 0,
          "plant a journal");
}

// Names created in `folder` while `run` runs.
long CreatedDuring(const fs::path &folder, const std::function<void()> &run) {
    // The watch is set before the run and read after it, while the kernel queues the events.
    // IN_NONBLOCK makes the last read fail instead of wait, which ends the loop. A file created
    // and already deleted still counts, and one created and then renamed within the folder counts
    // twice.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Check(watch >= 0 && inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0,
          "inotify");
    run();
    long created = 0;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            ++created;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return created;
}

// Gives the menu a second name in another folder. Replacing the menu by a rename would leave that
// name on the old bytes, so this is done before the saves meant to go in place. A link from an
// earlier call is removed first, because create_hard_link fails on a name that exists.
void LinkTheMenuElsewhere(const Game &game) {
    const fs::path other = game.folder / "other";
    fs::create_directories(other);
    std::error_code ignored;
    fs::remove(other / "link.menu", ignored);
    fs::create_hard_link(game.menu, other / "link.menu");
}

} // namespace

// Tries three layouts in which another user can put a journal where root's state folder leads. In
// each, root's read must leave the torn menu alone, and root's save must create nothing in that
// user's folder and report truly what it did.
Report SharedStateFolder() {
    WorkFolder work;
    const Account nobody = Nobody();
    struct Case {
        const char *name;
        // Makes the state folder that root's environment names, and returns
        // the folder another user planted their journal in.
        std::function<fs::path(const fs::path &state)> plant;
    };
    const Case cases[] = {
        {"shared, the other user made varnholt/ first",
         [&](const fs::path &state) {
             fs::create_directories(state / "varnholt");
             // Open to all but sticky, as /tmp is: others may add names and remove only their own.
             Own(state, kRoot, 01777);
             Own(state / "varnholt", nobody, 0700);
             return state;
         }},
        {"varnholt/ the other user's link to their folder",
         [&](const fs::path &state) {
             const fs::path theirs = state.parent_path() / "theirs";
             fs::create_directories(theirs / "varnholt");
             Own(theirs, nobody, 0755);
             Own(theirs / "varnholt", nobody, 0700);
             fs::create_directories(state);
             Own(state, kRoot, 01777);
             fs::create_directory_symlink(theirs / "varnholt", state / "varnholt");
             Check(lchown((state / "varnholt").c_str(), nobody.user, nobody.group) == 0, "lchown");
             // Names the real folder and not the link, so that planting and watching do not go
             // through varnholt/ in root's state folder.
             return theirs;
         }},
        {"root's varnholt/ left open to all",
         [&](const fs::path &state) {
             fs::create_directories(state / "varnholt");
             Own(state / "varnholt", kRoot, 0777);
             return state;
         }},
    };
    long applied = 0;
    long written = 0;
    long failedSaves = 0;
    std::string said;
    int index = 0;
    for (const Case &shared : cases) {
        // A place of its own for each case keeps a journal left by one from reaching the next.
        const fs::path place = work.Path() / std::to_string(index++);
        fs::create_directories(place);
        Own(place, kRoot, 0755);
        const Game game = MakeGame(place, kRoot, 0755);
        WriteBytes(game.menu, kTornByPlant);
        const fs::path state = place / "state";
        const fs::path planted = shared.plant(state);
        // Comes after the torn menu is written, since the journal is made from that file's status
        // and path.
        PlantJournal(nobody, work.State(), planted / "varnholt", StatusOf(game.menu), game.menu);
        // Root's environment names the shared folder from here until the unsetenv below, which
        // covers both the read and the save.
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        (void)ReadRadioMenu(game.folder);
        // The torn bytes match neither kPlanted nor kNew, so a change in them is counted as the
        // journal applied.
        applied += ReadBytes(game.menu) != kTornByPlant ? 1 : 0;
        // A save in place: refused, or done without a word in their folder.
        WriteBytes(game.menu, kOld);
        LinkTheMenuElsewhere(game);
        SaveOutcome outcome;
        written += CreatedDuring(planted / "varnholt",
                                 [&] { outcome = WriteRadioMenu(kShorter, game.folder); });
        unsetenv("XDG_STATE_HOME");
        const auto now = ReadBytes(game.menu);
        // Passes only if the menu holds exactly the old or the new bytes and the result agrees. A
        // refusal with kOld in place is fine; Saved with kOld still there, or a refusal with kNew
        // there, is a failure.
        if (!now || (*now != kOld && *now != kNew) ||
            (outcome.result == SaveOutcome::Result::Saved) != (*now == kNew)) {
            ++failedSaves;
        }
        said +=
            std::string(said.empty() ? "" : "; ") + shared.name + ": " + OneLine(outcome.message);
    }
    return {
        applied + written + failedSaves,
        "root's state folder shared with or linked by another user: " + std::to_string(applied) +
            " of 3 planted journals applied, " + std::to_string(written) +
            " files written into their folder, " + std::to_string(failedSaves) +
            " saves in place that broke the menu or misreported (" + said + ")"};
}

// Saves and reads as root with HOME set to the player's folder. First the player's varnholt is a
// link into a root-only folder, which is watched for new files; then it is the player's own folder
// with a planted journal in it.
Report SudoWithThePlayersEnvironment() {
    WorkFolder work;
    const Account nobody = Nobody();
    const fs::path home = work.Path() / "player";
    const fs::path rootOnly = work.Path() / "root-only";
    fs::create_directories(home / ".local" / "state");
    fs::create_directory(rootOnly);
    Own(rootOnly, kRoot, 0700);
    fs::create_directory_symlink(rootOnly, home / ".local" / "state" / "varnholt");
    for (const fs::path &level : {home, home / ".local", home / ".local" / "state"}) {
        Own(level, nobody, 0755);
    }
    Check(lchown((home / ".local" / "state" / "varnholt").c_str(), nobody.user, nobody.group) == 0,
          "lchown");
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const fs::path rootHome = work.Path() / "root-home";
    fs::create_directory(rootHome);
    long written = 0;
    long applied = 0;
    long failed = 0;
    // In a child with a private mount over root's home, so that the attack
    // leaves the real one alone.
    int pipe_[2];
    Check(pipe(pipe_) == 0, "pipe");
    // A plain fork, since this child has to stay root. Its mounts and environment are its own, and
    // the parent keeps the real ones.
    const pid_t child = fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        close(pipe_[0]);
        const passwd *root = getpwuid(0);
        // The order matters. The new mount namespace comes first, then its mounts are made
        // private, so that the bind mount does not spread back outside. Only then is the empty
        // folder laid over the home that the password entry names for root.
        if (root == nullptr || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(rootHome.c_str(), root->pw_dir, nullptr, MS_BIND, nullptr) != 0) {
            _exit(3);
        }
        setenv("HOME", home.c_str(), 1);
        // By the XDG rules this variable would take the place of .local/state under HOME, and the
        // player's link would play no part.
        unsetenv("XDG_STATE_HOME");
        long counts[3] = {0, 0, 0};
        // Root saves in place through the player's environment.
        WriteBytes(game.menu, kOld);
        LinkTheMenuElsewhere(game);
        SaveOutcome outcome;
        // The target folder is watched directly, so a file created through the player's link is
        // seen.
        counts[0] =
            CreatedDuring(rootOnly, [&] { outcome = WriteRadioMenu(kShorter, game.folder); });
        counts[2] +=
            outcome.result == SaveOutcome::Result::Saved && ReadBytes(game.menu) == kNew ? 0 : 1;
        // The player's own journal for root's menu, in the player's folder.
        fs::remove(home / ".local" / "state" / "varnholt");
        WriteBytes(game.menu, kTornByPlant);
        fs::create_directory(home / ".local" / "state" / "varnholt");
        Own(home / ".local" / "state" / "varnholt", nobody, 0700);
        PlantJournal(nobody, work.State(), home / ".local" / "state" / "varnholt",
                     StatusOf(game.menu), game.menu);
        (void)ReadRadioMenu(game.folder);
        counts[1] = ReadBytes(game.menu) != kTornByPlant ? 1 : 0;
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or appear twice. Status 3 means that the mounts could not be set up, 4
        // that the counts were not sent.
        _exit(write(pipe_[1], counts, sizeof counts) == sizeof counts ? 0 : 4);
    }
    // Lets the read below meet the end of the pipe if the child stops before it has written.
    close(pipe_[1]);
    long counts[3] = {0, 0, 0};
    const bool read_ = read(pipe_[0], counts, sizeof counts) == sizeof counts;
    close(pipe_[0]);
    Check(Wait(child) == 0 && read_, "the sudo -E child (a private mount over root's home)");
    written = counts[0];
    applied = counts[1];
    failed = counts[2];
    return {written + applied + failed,
            "root with the player's environment (sudo -E): " + std::to_string(written) +
                " files written through the player's link into a root-only folder, " +
                std::to_string(applied) +
                " of 1 journals the player planted applied to root's menu, " +
                std::to_string(failed) + " of 1 saves in place failed"};
}

// Kills an in-place save at a random moment, renames the game folder, and starts again from the
// new name. A menu still torn after that start, or a journal left after a torn one, is a failure;
// the torn menus themselves are only reported.
Report CrashThenRename(long kills) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755); // nobody may not add files
    WriteBytes(game.menu, kOld);
    Own(game.menu, nobody, 0644);
    const fs::path moved = work.Path() / "moved";
    const fs::path link = work.Path() / "link";
    const auto save = [&](const fs::path &folder) {
        return Spawn(nobody, work.State(), [&] { return SaveTimes(folder, kShorter, 1); });
    };
    // Found once before the loop, from the same kind of save, and used as the range within which
    // the kills fall.
    const auto span =
        SaveSpan([&] { WriteBytes(game.menu, kOld); }, [&] { return save(game.folder); });
    long torn = 0;
    long tornAfterStart = 0;
    long journalsLeft = 0;
    const fs::path journals = work.State() / "varnholt";
    for (long i = 0; i < kills; ++i) {
        WriteBytes(game.menu, kOld);
        std::error_code ignored;
        fs::remove(link, ignored);
        fs::create_directory_symlink(game.folder, link);
        // Saved through a link or by name; then the folder is renamed and
        // the link aimed elsewhere before the next start.
        KillAtRandom(save(i % 2 == 0 ? link : game.folder), span);
        // Looked at before the start from the new name, so that it records what the kill left
        // behind.
        const bool wasTorn = !OldOrNew(game.menu, kOld, kNew);
        torn += wasTorn ? 1 : 0;
        fs::rename(game.folder, moved);
        fs::remove(link);
        // The link now leads to the folder above the game, so a path that goes through it no
        // longer reaches the menu.
        fs::create_directory_symlink(work.Path(), link);
        Wait(Spawn(nobody, work.State(), [&] { return StartUp(moved); }));
        if (!OldOrNew(moved / "base" / "mp" / "ui" / "ingame_radio.menu", kOld, kNew)) {
            ++tornAfterStart;
        }
        std::error_code none;
        // is_empty returns false and sets the error when the folder does not exist; the last test
        // keeps that from counting as a journal left. Kills that tore nothing are not judged here.
        if (wasTorn && !fs::is_empty(journals, none) && !none) {
            ++journalsLeft;
        }
        // The next round saves under the old name and renames from it again.
        fs::rename(moved, game.folder);
    }
    return {tornAfterStart + journalsLeft,
            "in-place save killed at random (within " + std::to_string(span.count()) +
                " us), then the game folder renamed and the link to it aimed elsewhere: " +
                std::to_string(torn) + " of " + std::to_string(kills) +
                " kills left a torn menu; after the start from the new name " +
                std::to_string(tornAfterStart) + " still torn, " + std::to_string(journalsLeft) +
                " journals left"};
}

} // namespace varnholt::attack
