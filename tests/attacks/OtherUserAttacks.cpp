// Another user against the save: their links, their flips between a file and a
// link, their watching of the folder, their locks.
#include "Attacks.h"

#include "AttackSupport.h"
#include "WriteRadioMenu.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::attack {

namespace fs = std::filesystem;

namespace {

// Plays a second local user who interferes with WriteRadioMenu, and counts what goes wrong. Each
// report function builds its own work folder and game, lets the other user's link, process or lock
// act on it while root saves, and returns the sum of its failure counts with a sentence that
// spells them out. Most start the other user as a child through Spawn. Where the child must be in
// place before the first save, it writes one byte to a pipe and the parent blocks on that byte.
// The flipping child has no such signal, so that test counts its attempts instead.
const std::string kSecret = "root's own words, for no one else\n";

// The files below `folder` with their bytes, for before-and-after comparisons.
std::map<fs::path, std::string> Contents(const fs::path &folder) {
    // Keyed by full path, so that two calls on one folder can be compared entry by entry. The walk
    // does not go into linked folders. An entry that gives no bytes gets a fixed text and so still
    // counts as present.
    std::map<fs::path, std::string> contents;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        contents[entry.path()] = ReadBytes(entry.path()).value_or("(unreadable)");
    }
    return contents;
}

// Works out from owner, group and mode bits whether the account may read the path, without
// switching user. The first class that matches decides, as in the kernel: a file of mode 0044
// owned by the account is not readable to it, although the bit for others is set.
bool ReadableBy(const fs::path &path, Account account) {
    struct stat status {};
    // lstat judges a link by itself and not by its target. A path that cannot be examined counts
    // as not readable.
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

} // namespace

// Puts another user's link in place of the ui folder, saves as root, and compares the linked
// folder before and after. The save's own result is only quoted, so a refusal passes as long as
// nothing changed there.
Report FolderLinkAsRoot() {
    WorkFolder work;
    const Account nobody = Nobody();
    // A folder only root may write, with a menu, a file named like a temporary one.
    const fs::path guarded = work.Path() / "guarded";
    fs::create_directory(guarded);
    Own(guarded, kRoot, 0755);
    WriteBytes(guarded / "ingame_radio.menu", kForeign);
    WriteBytes(guarded / "ingame_radio.menu.varnholt-12345.tmp", "root's own\n");
    const auto before = Contents(guarded);
    const Game game = MakeGame(work.Path(), nobody, 0755);
    // The ui folder must be gone before the link can take its name. fs::remove takes away a folder
    // only when it is empty and throws otherwise.
    fs::remove(game.ui);
    fs::create_directory_symlink(guarded, game.ui);
    Own(game.ui.parent_path(), nobody, 0755);
    // lchown changes the owner of the link itself; chown would follow it and hand the guarded
    // folder to the other user.
    Check(lchown(game.ui.c_str(), nobody.user, nobody.group) == 0, "lchown");
    const SaveOutcome outcome = WriteRadioMenu(kShorter, game.folder);
    const auto after = Contents(guarded);
    // Files that are gone or differ are counted first, new names second. No path falls in both
    // groups, so a menu replaced by a rename counts once and a temporary file left behind adds one
    // more.
    long changes = 0;
    for (const auto &[path, bytes] : before) {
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
        // Both are made under names of their own and renamed over the menu, so that its name
        // changes hands in one step and the child leaves no gap in which it is missing.
        const fs::path plain = game.ui / "flip-plain";
        const fs::path link = game.ui / "flip-link";
        for (;;) {
            // Errors are dropped because the save works on the same names at the same time; a step
            // that fails is tried again on the next turn.
            std::error_code ignored;
            {
                // The block around the stream ends its life, which flushes and closes the file
                // before it is renamed.
                std::ofstream out(plain, std::ios::binary | std::ios::trunc);
                out << kForeign;
            }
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
    // A save that leaves no .bak is not a check, so the loop also gives up after a hundred saves
    // for each one wanted: 10 checks end at 1000 attempts. Falling short adds one failure to the
    // result.
    while (made < checks && attempts < checks * 100) {
        ++attempts;
        (void)WriteRadioMenu(kShorter, game.folder);
        // symlink_status does not follow links, so a .bak that is itself a link is seen even if
        // its target is missing.
        if (!fs::exists(fs::symlink_status(game.backup))) {
            continue;
        }
        ++made;
        if (ReadableBy(game.backup, nobody) && ReadBytes(game.backup) == kSecret) {
            ++leaked;
        }
        // Removed so that the next .bak found comes from a later save.
        fs::remove(game.backup);
    }
    // The child loops without end and has to be killed. It is collected before the root-only file
    // is read, so no flip is still under way then.
    kill(flipper, SIGKILL);
    Wait(flipper);
    // Shows the other harm a flip could do: root writing through the link into its own file.
    const bool secretKept = ReadBytes(secret) == kSecret;
    return {leaked + (secretKept ? 0 : 1) + (made < checks ? 1 : 0),
            "the menu flipped between another user's file and their link to a root-only file "
            "while root saves: " +
                std::to_string(leaked) + " of " + std::to_string(made) + " .bak files (" +
                std::to_string(attempts) +
                " saves) readable by that user and holding the root-only text; root-only file " +
                (secretKept ? "unchanged" : "CHANGED")};
}

// A child running as nobody watches the ui folder and tries to open whatever appears while root
// saves a 0600 menu. An opened file, a failed save and a mode other than 0600 afterwards each
// count as a failure. One pipe carries the start signal, the other brings the child's three totals
// back.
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
    // Creating this file tells the child to finish. Its name comes through the same queue as the
    // names the saves make, so the events queued before it are handled first.
    const fs::path stop = game.ui / "stop";
    const pid_t watcher = Spawn(nobody, work.State(), [&] {
        close(counts[0]);
        close(ready[0]);
        const int events = inotify_init1(IN_CLOEXEC);
        // An O_PATH handle needs no read permission on the folder and is enough for the openat
        // below.
        const int folder = open(game.ui.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (events < 0 || folder < 0 ||
            inotify_add_watch(events, game.ui.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            return 3;
        }
        (void)!write(ready[1], "r", 1);
        long opened[3] = {0, 0, 0}; // opened, of them wider than 0600, menu text read
        // A file opened while it was readable stays readable: its text is read
        // once the save has written it.
        std::vector<int> held;
        // Reads the start of the held files, counts those that give any bytes, and closes them. It
        // runs at 64 held files and again at the stop, which keeps the number of open descriptors
        // bounded.
        const auto readHeld = [&] {
            for (const int file : held) {
                char text[256];
                if (pread(file, text, sizeof text, 0) > 0) {
                    ++opened[2];
                }
                close(file);
            }
            held.clear();
        };
        // One read can return several events of different lengths, so the buffer is aligned for
        // the struct and the inner loop steps by header plus name length.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // An event without a name is not about a file in the folder.
                if (event->len == 0) {
                    continue;
                }
                if (std::strcmp(event->name, "stop") == 0) {
                    readHeld();
                    (void)!write(counts[1], opened, sizeof opened);
                    return 0;
                }
                // O_NOFOLLOW keeps a link from being counted as its target, and O_NONBLOCK keeps a
                // device or pipe from holding the child up. A failed open is not counted: the
                // child was refused, or the name was already gone.
                const int file =
                    openat(folder, event->name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (file < 0) {
                    continue;
                }
                ++opened[0];
                struct stat status {};
                // 077 keeps the bits for group and others: 0644 leaves 044 and counts as wider,
                // 0600 leaves 0 and does not.
                if (fstat(file, &status) == 0 && (status.st_mode & 077) != 0) {
                    ++opened[1];
                }
                held.push_back(file);
                if (held.size() >= 64) {
                    readHeld();
                }
            }
        }
    });
    // With the parent's write ends closed, its reads meet the end of the pipe if the child dies,
    // instead of waiting for ever.
    close(counts[1]);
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
            // The old .bak goes first, so that the one examined after this save was made by it.
            fs::remove(game.backup, ignored);
            WriteBytes(game.menu, kForeign);
        }
        // Even rounds save kShorter and odd ones kLonger, so neighbouring saves differ. The rounds
        // with a hand-made menu (3, 7, 11) are odd and save kLonger.
        failed += WriteRadioMenu(i % 2 == 0 ? kShorter : kLonger, game.folder).result ==
                          SaveOutcome::Result::Saved
                      ? 0
                      : 1;
        struct stat status {};
        // Only rounds with a hand-made menu look for a .bak. The mask 07777 takes in the set-id
        // and sticky bits too, so nothing but exactly 0600 passes.
        if (i % 4 == 3 && stat(game.backup.c_str(), &status) == 0) {
            ++copies;
            widened += (status.st_mode & 07777) == 0600 ? 0 : 1;
        }
        // A menu that cannot be examined counts here as well, so a file lost by a save is not
        // passed over.
        widened +=
            stat(game.menu.c_str(), &status) == 0 && (status.st_mode & 07777) == 0600 ? 0 : 1;
    }
    WriteBytes(stop, "");
    long opened[3] = {0, 0, 0};
    // The child sends its three totals in one write, small enough for a pipe to keep whole. A
    // short read means that it ended without reporting, which adds one failure.
    const bool counted = read(counts[0], opened, sizeof opened) == sizeof opened;
    Wait(watcher);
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
        // flock works on a file opened only for reading, so mode 0644 is enough for nobody. A
        // shared lock still keeps out an exclusive one.
        if (file < 0 || flock(file, LOCK_SH) != 0) {
            return 3;
        }
        (void)!write(ready[1], "r", 1);
        // The lock lasts as long as the open file, so the child sleeps until it is killed, after
        // the timed save.
        pause();
        return 0;
    });
    close(ready[1]);
    char signal = 0;
    Check(read(ready[0], &signal, 1) == 1, "the lock holder did not start");
    close(ready[0]);
    const auto limit = std::chrono::seconds(10);
    // The time limit turns an endless wait into a counted failure instead of a hung test. Only
    // ending in time is judged: a save that gives up with a message passes, and the report quotes
    // it.
    const Timed saved = RunTimed(kRoot, work.State(), limit, [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    kill(holder, SIGKILL);
    Wait(holder);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", saved.seconds);
    return {saved.finished ? 0 : 1,
            "another user holding a lock on the player's readable menu while it is saved: " +
                (saved.finished
                     ? "the save ended after " + std::string(seconds) + " (" + saved.said + ")"
                     : "the save still waited after " + std::string(seconds) + " and was killed")};
}

Report LookAlikeCopy(long saves) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0777); // anyone may add files
    long toldTheirs = 0;
    long notKept = 0;
    for (long i = 0; i < saves; ++i) {
        for (const auto &entry : fs::directory_iterator(game.ui)) {
            fs::remove(entry.path());
        }
        WriteBytes(game.menu, kForeign);
        Own(game.menu, kRoot, 0644);
        Check(Wait(Spawn(nobody, work.State(),
                         [&] {
                             std::ofstream copy(game.backup, std::ios::binary);
                             copy << kForeign;
                             return copy.good() ? 0 : 3;
                         })) == 0,
              "the other user's copy");
        const std::string said = WriteRadioMenu(kShorter, game.folder).message;
        toldTheirs += said.find(game.backup.filename().string() + ".") != std::string::npos;
        // The copy the save made is the player's: root's, holding the menu.
        const fs::path own = fs::path(game.backup).replace_extension(".2.bak");
        struct stat status {};
        if (lstat(own.c_str(), &status) != 0 || status.st_uid != 0 || ReadBytes(own) != kForeign) {
            ++notKept;
        }
    }
    return {toldTheirs + notKept,
            "another user's file at the copy's name holding the player's hand-made menu: " +
                std::to_string(toldTheirs) + " of " + std::to_string(saves) +
                " saves named it as the copy kept, " + std::to_string(notKept) +
                " kept no copy of the player's own"};
}

// Makes first saves while a child locks new temporary files. Failures are the files locked while
// they still had their temporary name, the saves longer than 2.5 s, and the saves that did not end
// as Saved with kNew in the menu.
Report TemporaryLockedByAnother(long saves) {
    WorkFolder work;
    const Account nobody = Nobody();
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    // Another user opens each temporary file the moment it appears and locks
    // it for three seconds, far longer than a save takes.
    int ready[2];
    Check(pipe(ready) == 0, "pipe");
    // As on a busy machine: the save and the watcher share one CPU, and the
    // watcher, woken by the new name, runs before the save's next step.
    cpu_set_t all;
    Check(sched_getaffinity(0, sizeof all, &all) == 0, "sched_getaffinity");
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the highest CPU this process may use. The child started below inherits the choice.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    Check(sched_setaffinity(0, sizeof one, &one) == 0, "sched_setaffinity");
    // The parent returns to 0 only after the child has started, so the child keeps the raised
    // priority and is favoured on the shared CPU when an event wakes it.
    Check(setpriority(PRIO_PROCESS, 0, -15) == 0, "setpriority");
    const pid_t watcher = Spawn(nobody, work.State(), [&] {
        const int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, game.ui.c_str(), IN_CREATE) < 0) {
            return 1;
        }
        // Sent once the watch is in place, so that the first save's names are seen. The same pipe
        // later carries one L for each file locked in time.
        if (write(ready[1], "r", 1) != 1) {
            return 1;
        }
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t size = read(watch, buffer, sizeof buffer);
            for (char *at = buffer; size > 0 && at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->len == 0 || std::strstr(event->name, ".varnholt-") == nullptr) {
                    continue;
                }
                const int held =
                    open((game.ui / event->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                struct stat opened {};
                struct stat named {};
                // LOCK_NB gives up at once if the lock is taken, so the child is soon ready for
                // the next name.
                if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) == 0) {
                    // Taken while the save still had the file as its temporary.
                    if (fstat(held, &opened) == 0 &&
                        lstat((game.ui / event->name).c_str(), &named) == 0 &&
                        opened.st_ino == named.st_ino && write(ready[1], "L", 1) != 1) {
                        return 1;
                    }
                    // The lock belongs to the file and not to its name, so it stays on a temporary
                    // file that has since been renamed to the menu.
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                }
                if (held >= 0) {
                    close(held);
                }
            }
        }
    });
    Check(setpriority(PRIO_PROCESS, 0, 0) == 0, "setpriority");
    char byte = 0;
    Check(read(ready[0], &byte, 1) == 1, "the watcher's start");
    long held = 0;
    long failed = 0;
    double longest = 0;
    for (long i = 0; i < saves; ++i) {
        std::error_code ignored;
        fs::remove(game.menu, ignored); // a first save, which makes the file
        const auto start = Clock::now();
        const SaveOutcome outcome = WriteRadioMenu(kShorter, game.folder);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        longest = std::max(longest, seconds);
        // The child holds a lock for 3 s. A bound of 2.5 s catches a save that sat the lock out
        // even if it began to wait a little late, and lets one of 2.1 s pass.
        held += seconds > 2.5 ? 1 : 0;
        failed +=
            outcome.result == SaveOutcome::Result::Saved && ReadBytes(game.menu) == kNew ? 0 : 1;
    }
    kill(watcher, SIGKILL);
    Wait(watcher);
    // Later attacks run in this same process and need the CPUs it started with.
    Check(sched_setaffinity(0, sizeof all, &all) == 0, "sched_setaffinity");
    close(ready[1]);
    long locked = 0;
    // The start byte was read earlier, so what is left is one L per locked file. The loop ends
    // because the child is dead and the parent's own write end is closed; with either still open,
    // the last read would block.
    while (read(ready[0], &byte, 1) == 1) {
        ++locked;
    }
    close(ready[0]);
    char longestText[32];
    std::snprintf(longestText, sizeof longestText, "%.1f", longest);
    return {locked + held + failed,
            "another user locking each temporary file the moment it appears, for 3 s: " +
                std::to_string(locked) + " temporary files locked by them, " +
                std::to_string(held) + " of " + std::to_string(saves) +
                " first saves held up past the 2 s limit (the longest took " + longestText +
                " s), " + std::to_string(failed) + " failed"};
}

} // namespace varnholt::attack
