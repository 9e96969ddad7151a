// Menus with more to them than bytes: an access list and user attributes, a
// second hard link, a 15 TB sparse size.
#include "Attacks.h"

#include "AttackSupport.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace varnholt::attack {

namespace fs = std::filesystem;

namespace {

// Runs the line through the shell and returns its standard output; errors show only if the line
// redirects them. The exit status is dropped, and a failed popen gives an empty string.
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

// Gives nothing when the attribute is missing, and also when its value is longer than the buffer,
// since getxattr then fails instead of cutting it short.
std::optional<std::string> Attribute(const fs::path &path, const char *name) {
    char value[256];
    const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    if (length < 0) {
        return std::nullopt;
    }
    // getxattr adds no terminator, so the length has to come from its result.
    return std::string(value, static_cast<std::size_t>(length));
}

// What of a menu's ACL, attributes and mode survives one save, saved as
// `saver` in a folder owned by `uiOwner`.
long AclAndAttributesKept(const char *how, Account saver, Account uiOwner, std::string &said) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), uiOwner, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, saver, 0640);
    // The path goes through the shell, and the quotes keep spaces in it together. This holds as
    // long as the path has no single quote of its own.
    std::string quoted = "'";
    quoted.append(game.menu.string()).append("'");
    // Must follow Own, because a chmod on a file with an access list rewrites its mask. Here
    // setfacl widens the mask to rw-, so the mode turns from 0640 into 0660 while the owning
    // group's entry stays r--.
    Check(std::system(("setfacl -m u:daemon:rw- " + quoted).c_str()) == 0, "setfacl");
    // The sizes 9 and 7 leave out the terminating zero, so that the values compare equal to the
    // plain strings further down.
    Check(setxattr(game.menu.c_str(), "user.origin", "hand-made", 9, 0) == 0, "setxattr");
    Check(setxattr(game.menu.c_str(), "user.comment", "keep me", 7, 0) == 0, "setxattr");
    const std::string aclBefore = Command("getfacl -cp " + quoted + " 2>&1");
    struct stat before {};
    // Taken after setfacl, so that the mode compared later already has the mask in its group bits.
    Check(stat(game.menu.c_str(), &before) == 0, "stat");

    const Timed saved = RunTimed(saver, work.State(), std::chrono::seconds(10), [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    const std::string aclAfter = Command("getfacl -cp " + quoted + " 2>&1");
    struct stat after {};
    Check(stat(game.menu.c_str(), &after) == 0, "stat");
    long lost = 0;
    std::string what;
    const auto lose = [&](bool kept, const std::string &name) {
        if (!kept) {
            ++lost;
            what += " " + name;
        }
    };
    // Without this check, a save that did nothing at all would pass as having kept everything.
    lose(ReadBytes(game.menu) == kNew, "new-bytes");
    lose(aclAfter == aclBefore, "acl");
    lose(Attribute(game.menu, "user.origin") == "hand-made", "user.origin");
    lose(Attribute(game.menu, "user.comment") == "keep me", "user.comment");
    lose(after.st_mode == before.st_mode, "mode");
    // The mode shows the mask in place of the owning group's rights, so 0660 alone would not tell
    // whether the group had gained write access. This also fails if getfacl printed an error
    // instead of a list, even the same one twice.
    lose(aclAfter.find("group::r--") != std::string::npos, "group-r--");
    said += std::string(how) + ": " + (lost == 0 ? "all kept" : "lost" + what) + " (" + saved.said +
            ")";
    if (lost != 0) {
        said += " [ACL after: " + OneLine(aclAfter) + "]";
    }
    said += "; ";
    return lost;
}

long HardLinkKept(const char *how, Account saver, Account uiOwner, std::string &said) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), uiOwner, 0755);
    WriteBytes(game.menu, kOld);
    Own(game.menu, saver, 0644);
    // The second name lies outside the menu's folder, where the save has no reason to come across
    // it.
    const fs::path other = work.Path() / "second-name.menu";
    fs::create_hard_link(game.menu, other);
    const Timed saved = RunTimed(saver, work.State(), std::chrono::seconds(10), [&] {
        return OneLine(WriteRadioMenu(kShorter, game.folder).message);
    });
    // equivalent compares device and inode. A save that renamed a new file over the menu would
    // give it another inode and leave the old bytes under the second name.
    const bool same = fs::equivalent(game.menu, other) && ReadBytes(other) == kNew &&
                      ReadBytes(game.menu) == kNew;
    said += std::string(how) + ": " + (same ? "both names see the new menu" : "LINK BROKEN") +
            " (" + saved.said + "); ";
    return same ? 0 : 1;
}

} // namespace

Report AclAndAttributes() {
    std::string said;
    // Root can add files to its own folder, while nobody owns the menu but not the folder and has
    // to write in place. Both append to the same `said`.
    const long lost = AclAndAttributesKept("normal", kRoot, kRoot, said) +
                      AclAndAttributesKept("in place", Nobody(), kRoot, said);
    return {lost, "a menu with an ACL entry and two user xattrs: " + said + std::to_string(lost) +
                      " lost"};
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
        // ftruncate sets the size without writing data, so the file takes up next to no disk
        // space, yet reading it whole would take far longer than the limits below.
        Check(file >= 0 && ftruncate(file, 15'000'000'000'000) == 0, "a 15 TB sparse file");
        close(file);
    }
    long failures = 0;
    std::string said;
    // The menu is the huge file itself under a second name, then a symbolic link to it, each in a
    // game folder of its own.
    for (const bool throughLink : {false, true}) {
        const Game game = MakeGame(work.Path() / (throughLink ? "linked" : "plain"), kRoot, 0755);
        if (throughLink) {
            fs::create_symlink(huge, game.menu);
        } else {
            fs::create_hard_link(huge, game.menu);
        }
        // Far above the one second that passes below, so that a slow read or save is still timed
        // and its message shown before the child is killed.
        const auto limit = std::chrono::seconds(40);
        const Timed read = RunTimed(kRoot, work.State(), limit, [&] {
            const LoadedMenu loaded = ReadRadioMenu(game.folder);
            return loaded.problem.value_or("no problem reported");
        });
        const Timed saved = RunTimed(kRoot, work.State(), limit, [&] {
            return OneLine(WriteRadioMenu(kShorter, game.folder).message);
        });
        // The child hands back only text, so a refusal is told by the absence of the success
        // message. A child killed at the limit could lack that message too, hence the check of
        // `finished`.
        const bool refused =
            saved.finished && saved.said.find("Radio Menu is now changed") == std::string::npos;
        const bool reported = read.finished && read.said != "no problem reported";
        // A refusal must also come before any write: the huge file keeps its size and no .bak is
        // begun.
        const bool untouched = fs::file_size(huge) == 15'000'000'000'000 &&
                               !fs::exists(game.ui / "ingame_radio.menu.bak");
        // Up to three failures for each of the two cases: the read, the save and the file left
        // behind. A quick answer that reports no problem fails just as a slow one does.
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

Report PipesAndDevicesLikeLeftovers(long saves) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const char *planted[] = {"ingame_radio.menu.varnholt-1.tmp", "ingame_radio.menu.varnholt-2.tmp",
                             "ingame_radio.menu.bak"};
    // Opening a FIFO can block until another process opens its other end, so a save that opened
    // one of these names could hang. Making the device node needs root's rights.
    Check(mkfifo((game.ui / planted[0]).c_str(), 0666) == 0, "mkfifo");
    Check(mknod((game.ui / planted[1]).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0, "mknod");
    Check(mkfifo((game.ui / planted[2]).c_str(), 0666) == 0, "mkfifo");
    // Non-blocking, so that the read in countOpens fails once the queue is empty and ends the
    // loop. Watching the folder reports opens of the entries in it, by name.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Check(watch >= 0 && inotify_add_watch(watch, game.ui.c_str(), IN_OPEN) >= 0, "inotify");
    long opened = 0;
    long broken = 0;
    const auto countOpens = [&] {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // Events differ in length, as each is followed by `len` bytes of name with
                // padding. `event` still points at the current one after the step.
                at += sizeof(inotify_event) + event->len;
                for (const char *name : planted) {
                    opened += event->len > 0 && std::strcmp(event->name, name) == 0 ? 1 : 0;
                }
            }
        }
    };
    for (long i = 0; i < saves; ++i) {
        // This program's menu, whose save cleans up; a hand-made one, whose
        // save looks for its copy first.
        const std::string &menu = i % 2 == 0 ? kOld : kForeign;
        // The menu is opened here and in the save too, but its name is not among the planted ones,
        // so those events are not counted.
        WriteBytes(game.menu, menu);
        const SaveOutcome outcome = WriteRadioMenu(kShorter, game.folder);
        const auto now = ReadBytes(game.menu);
        // Either the new menu is there, or the menu from before is and the save did not claim
        // success. A hand-made menu refused because a FIFO holds the .bak name is thus no failure.
        broken +=
            now && (*now == kNew || (*now == menu && outcome.result != SaveOutcome::Result::Saved))
                ? 0
                : 1;
        // Emptied after each save, so that events do not pile up until the kernel's queue
        // overflows and drops some.
        countOpens();
    }
    close(watch);
    long kept = 0;
    for (const char *name : planted) {
        struct stat status {};
        // lstat looks at the entry itself without opening it or following a link. An entry that
        // was removed, or replaced by a regular file, is not counted as kept.
        kept += lstat((game.ui / name).c_str(), &status) == 0 && !S_ISREG(status.st_mode) ? 1 : 0;
    }
    return {opened + broken + (3 - kept),
            "FIFOs and a device named like leftovers and like the .bak: opened " +
                std::to_string(opened) + " times in " + std::to_string(saves) + " saves; " +
                std::to_string(broken) + " menus broken or misreported; " + std::to_string(kept) +
                " of 3 left as they were"};
}

} // namespace varnholt::attack
