#include "ReplaceFileBelow.h"

#include "FileHandle.h"
#include "ShownPath.h"
#include "posix/AccessCopy.h"
#include "posix/BackupCopy.h"
#include "posix/Descriptor.h"
#include "posix/FileIdentity.h"
#include "posix/FileLock.h"
#include "posix/FolderFlush.h"
#include "posix/Journal.h"
#include "posix/OncePerRun.h"
#include "posix/OpenNoFollow.h"
#include "posix/SaveTurn.h"
#include "posix/StateNow.h"
#include "posix/TemporaryFile.h"
#include "posix/WalkBelow.h"
#include "posix/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

ReplaceOutcome Unchanged(std::string reason, FailureCode code = FailureCode::Other) {
    ReplaceOutcome outcome;
    outcome.failure = ReplaceFailure{std::move(reason), ReplaceFailure::Left::Unchanged, code};
    return outcome;
}

ReplaceOutcome Unchanged(Failure failure) {
    return Unchanged(std::move(failure.reason), failure.code);
}

ReplaceOutcome CopyFailed(CopyFailure failure) {
    ReplaceOutcome outcome;
    outcome.copyFailure = std::move(failure);
    return outcome;
}

ReplaceOutcome ChangedSince(FileState found) {
    ReplaceOutcome outcome;
    outcome.changed = std::move(found);
    return outcome;
}

// Whether the file found is the one the caller expected.
bool AsExpected(const FileState &found, const FileState &expected) {
    return found == expected;
}

ReplaceOutcome ChangedWhileSaving(FileState found) {
    ReplaceOutcome outcome;
    outcome.changedWhileSaving = std::move(found);
    return outcome;
}

// Reads the file back once the new bytes are in place: another program that
// takes no lock may have written it meanwhile, and what it wrote then stays.
// A file that cannot be read back whole is no sign of that, nor of the
// contrary: the save says so, and still knows what it placed.
// It is read through `held`, the new file's descriptor with status
// `heldStatus`, as long as the name leads to it.
void LookAfter(int folder, const std::string &name, int held, const struct stat &heldStatus,
               std::size_t largest, ReplaceOutcome &outcome) {
    if (!outcome.placed) {
        return;
    }
    std::optional<FileState> now = StateNow(folder, name, held, heldStatus, largest);
    if (!now) {
        if (!outcome.failure) {
            outcome.failure = ReplaceFailure{kNotReadWhole, ReplaceFailure::Left::NotReadBack};
        }
        return;
    }
    if (!AsExpected(*now, *outcome.placed)) {
        outcome.placed = std::nullopt;
        outcome.changedWhileSaving = std::move(now);
    }
}

// The state of a file just written from `bytes` through `descriptor`, whose
// status it leaves in `status`.
std::optional<FileState> PlacedState(int descriptor, std::string_view bytes, struct stat &status) {
    if (fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return FileState{IdentityOf(status), std::string(bytes)};
}

// Clears away what interrupted saves left beside the file `name`, once it is
// replaced. A save killed before it wrote leaves an empty file, and one killed
// before its rename the bytes it was saving, which need no copy; but a save
// killed between exchanging names and exchanging them back leaves what
// another program wrote in that moment. So only a leftover that is empty,
// holds exactly the new bytes, or holds what the policy says needs no copy of
// a leftover is removed; any other is kept as a copy, which the outcome names.
// Looked for once a run for each file: what a save killed later in the run
// leaves (by another program of this user's) waits for the next run.
void KeepLeftovers(int folder, const std::string &name, const fs::path &reached,
                   const fs::path &base, std::string_view bytes, const ReplacePolicy &policy,
                   ReplaceOutcome &outcome) {
    static OncePerRun looked;
    if (!looked.First(reached)) {
        return;
    }
    const NeedsCopyTest &needsCopy =
        policy.leftoverNeedsCopy ? policy.leftoverNeedsCopy : policy.keepCopyFirst;
    const auto fateOf = [&](std::string_view left) {
        const bool own = left.empty() || left == bytes || (needsCopy && !needsCopy(left));
        return own ? LeftoverFate::Remove : LeftoverFate::KeepCopy;
    };
    for (const std::string &copy :
         ClearLeftoverTemporaries(folder, name, fateOf, LeftoverFate::Remove, policy.largestFile)) {
        outcome.keptLeftovers.push_back(ShownPath(reached.parent_path() / copy, base));
    }
}

// Flushes the folder a walk reached, through its own descriptor where the walk
// opened it for reading.
std::optional<std::string> FlushWalked(int folder, bool readable) {
    return readable ? FlushReadableFolder(folder) : FlushFolder(folder);
}

// The file to be replaced, open as `file`, in the folder open as `folder`.
struct OpenTarget {
    int folder;
    bool folderReadable;
    const std::string &name;
    const fs::path &reached;
    int file;
    const struct stat &status;
};

// The outcome of a replacement by rename, or the reason it could not be tried.
struct InPlaceInstead {};
using RenameResult = std::variant<ReplaceOutcome, InPlaceInstead>;

// Puts the filled temporary file in the menu's place at the last moment, only
// while the menu is still the one expected. Where the file system can, the two
// names are exchanged and what was swapped out is looked at: when another
// program wrote the menu or put another in its place since, the exchange is
// undone, so that what it wrote is never replaced unseen. Elsewhere the menu
// is looked at once more just before the rename. Nothing when it was placed.
std::optional<ReplaceOutcome> PlaceIfStillExpected(const OpenTarget &target, TemporaryFile &file,
                                                   const ReplacePolicy &policy) {
    if (!ExchangeNames(target.folder, file.Name(), target.name)) {
        // A menu removed meanwhile cannot be exchanged either: it is looked at
        // as where names cannot be exchanged, and found gone.
        if (!CannotExchange(errno) && errno != ENOENT) {
            return Unchanged(LastFailure());
        }
        std::optional<FileState> now = StateNow(target.folder, target.name, policy.largestFile);
        if (!now) {
            return Unchanged(kNotReadWhole);
        }
        if (!AsExpected(*now, *policy.expected)) {
            return ChangedSince(std::move(*now));
        }
        if (renameat(target.folder, file.Name().c_str(), target.folder, target.name.c_str()) != 0) {
            return Unchanged(LastFailure());
        }
        file.Placed();
        return std::nullopt;
    }
    std::optional<FileState> swappedOut =
        StateNow(target.folder, file.Name(), target.file, target.status, policy.largestFile);
    if (swappedOut && AsExpected(*swappedOut, *policy.expected)) {
        return std::nullopt; // the old file now has the temporary name, and goes with it
    }
    if (!ExchangeNames(target.folder, file.Name(), target.name)) {
        // What the other program wrote is left under the temporary name.
        const std::string reason = LastErrorText();
        ReplaceOutcome outcome;
        outcome.failure =
            ReplaceFailure{"another program changed it while it was being saved, and what that "
                           "program wrote could not be put back from " +
                               file.Name() + " (" + reason + ")",
                           ReplaceFailure::Left::Damaged};
        file.Placed();
        return outcome;
    }
    if (!swappedOut) {
        return Unchanged(kNotReadWhole); // undone, since whether it changed cannot be told
    }
    return ChangedSince(std::move(*swappedOut));
}

RenameResult ReplaceByRename(const OpenTarget &target, std::string_view bytes,
                             const ReplacePolicy &policy) {
    NewTemporaryFile created = CreateTemporaryFile(target.folder, target.name);
    if (!created.file) {
        // The folder takes no new file, yet the file itself may be written.
        if (created.error == EACCES || created.error == EPERM) {
            return InPlaceInstead{};
        }
        return Unchanged(std::move(created.reason), created.code);
    }
    std::optional<TemporaryFile> &file = created.file;
    const AccessCopied access = CopyAccess(target.file, target.status, file->Get());
    if (access.failure) {
        return Unchanged(*access.failure);
    }
    if (!access.ownerKept) {
        // A group member saving another's group-writable file: a new file
        // would be this user's.
        return InPlaceInstead{};
    }
    if (auto failure = FillAndFlush(*file, bytes)) {
        return Unchanged(std::move(*failure));
    }
    if (policy.expected) {
        if (auto notPlaced = PlaceIfStillExpected(target, *file, policy)) {
            return std::move(*notPlaced);
        }
    } else if (renameat(target.folder, file->Name().c_str(), target.folder, target.name.c_str()) !=
               0) {
        return Unchanged(LastFailure());
    } else {
        file->Placed();
    }
    ReplaceOutcome outcome;
    outcome.notKept = access.notKept;
    struct stat placed {};
    outcome.placed = PlacedState(file->Get(), bytes, placed);
    if (auto failure = FlushWalked(target.folder, target.folderReadable)) {
        outcome.failure = ReplaceFailure{std::move(*failure), ReplaceFailure::Left::NewNotOnDisk};
    }
    LookAfter(target.folder, target.name, file->Get(), placed, policy.largestFile, outcome);
    return outcome;
}

// Makes the file hold exactly `bytes`, on disk.
std::optional<std::string> Overwrite(int file, std::string_view bytes) {
    if (auto failure = WriteAllAt(file, 0, bytes)) {
        return failure;
    }
    if (ftruncate(file, static_cast<off_t>(bytes.size())) != 0 || fsync(file) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

// Whether the file holds what writing `bytes` over `old` leaves before the
// truncate: the new bytes, then what is left of the old ones.
bool HoldsWritten(int file, std::string_view old, std::string_view bytes) {
    std::string now;
    if (ReadWhole(file, old.size() + bytes.size(), now) != ReadResult::Read) {
        return true; // not known: the read-back after the flush still looks
    }
    return now.size() == std::max(old.size(), bytes.size()) && now.starts_with(bytes) &&
           std::string_view(now).substr(bytes.size()) ==
               old.substr(std::min(bytes.size(), old.size()));
}

ReplaceOutcome ReplaceInPlace(const OpenTarget &target, std::string_view old,
                              std::string_view bytes, const ReplacePolicy &policy) {
    if (auto failure = WriteJournal(target.status, target.reached, old, bytes)) {
        return Unchanged(std::move(*failure));
    }
    // Another program that takes no lock may have written the menu while the
    // journal was written: then nothing is written over it.
    if (policy.expected) {
        std::optional<FileState> now =
            StateNow(target.folder, target.name, target.file, target.status, policy.largestFile);
        if (!now || !AsExpected(*now, *policy.expected)) {
            RemoveJournal(target.status);
            return now ? ChangedSince(std::move(*now)) : Unchanged(kNotReadWhole);
        }
    }
    std::optional<std::string> unwritten = WriteAllAt(target.file, 0, bytes);
    if (!unwritten && !HoldsWritten(target.file, old, bytes)) {
        // Written by another program between this write and the truncate,
        // which would cut what it wrote: it stays as that program left it,
        // and the journal goes, so that no start puts the old menu back over it.
        RemoveJournal(target.status);
        return ChangedWhileSaving(
            StateNow(target.folder, target.name, policy.largestFile)
                .value_or(FileState{IdentityOf(target.status), std::nullopt}));
    }
    // Cut only where the old bytes were longer: a truncate that had nothing
    // to cut could still cut or lengthen what another program writes.
    if (!unwritten && ((old.size() > bytes.size() &&
                        ftruncate(target.file, static_cast<off_t>(bytes.size())) != 0) ||
                       fsync(target.file) != 0)) {
        unwritten = LastErrorText();
    }
    if (unwritten) {
        if (auto unrestored = Overwrite(target.file, old)) {
            // What the player is told depends on what the file now holds. The
            // journal stays: should the old bytes not have reached the disk,
            // the next start puts them back.
            std::string now;
            const bool read =
                ReadWhole(target.file, old.size() + bytes.size(), now) == ReadResult::Read;
            if (read && now == old) {
                return Unchanged(std::move(*unwritten));
            }
            ReplaceOutcome outcome;
            outcome.failure = ReplaceFailure{
                *unwritten + "; putting the old contents back failed too: " + *unrestored,
                read && now == bytes ? ReplaceFailure::Left::NewNotOnDisk
                                     : ReplaceFailure::Left::Damaged};
            if (read) {
                outcome.placed = FileState{IdentityOf(target.status), std::move(now)};
            }
            return outcome;
        }
        RemoveJournal(target.status);
        return Unchanged(std::move(*unwritten));
    }
    RemoveJournal(target.status);
    ReplaceOutcome outcome;
    outcome.placed = FileState{IdentityOf(target.status), std::string(bytes)};
    return outcome;
}

// The process's umask, read without changing it where the system tells it
// (Linux 4.7 and later): changing it, even for a moment, would change the mode
// of files that other threads create meanwhile.
mode_t CurrentUmask() {
    if (std::FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
        if (found) {
            return static_cast<mode_t>(mask);
        }
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// A file made where there was none; nothing when one appeared meanwhile, which
// a caller expecting no file must not replace.
std::optional<ReplaceOutcome> CreateWhereAbsent(const WalkedPath &walked, std::string_view bytes,
                                                bool onlyIfStillAbsent, std::size_t largest) {
    NewTemporaryFile created = CreateTemporaryFile(walked.folder.Get(), walked.name);
    if (!created.file) {
        return Unchanged(std::move(created.reason), created.code);
    }
    std::optional<TemporaryFile> &file = created.file;
    if (auto failure = FillAndFlush(*file, bytes)) {
        return Unchanged(std::move(*failure));
    }
    // A new file holds nothing but the new bytes: the user's umask decides its
    // mode, given only once it is complete. Drives without Unix modes refuse.
    if (fchmod(file->Get(), 0666 & ~CurrentUmask()) != 0 && !MeansNoUnixModes(errno)) {
        return Unchanged(LastFailure());
    }
    const int folder = walked.folder.Get();
    bool linked = false;
    if (onlyIfStillAbsent) {
        linked = LinkWithoutReplacing(folder, file->Name(), walked.name);
        if (!linked && errno == EEXIST) {
            return std::nullopt;
        }
        if (!linked && !NeitherLinkNorExclusiveRename(errno)) {
            return Unchanged(LastFailure());
        }
        // A drive that can neither link nor refuse to replace in a rename:
        // looked at once more just before the rename.
        struct stat appeared {};
        if (!linked && fstatat(folder, walked.name.c_str(), &appeared, AT_SYMLINK_NOFOLLOW) == 0) {
            return std::nullopt;
        }
    }
    if (!linked && renameat(folder, file->Name().c_str(), folder, walked.name.c_str()) != 0) {
        return Unchanged(LastFailure());
    }
    file->Placed();
    ReplaceOutcome outcome;
    struct stat placed {};
    outcome.placed = PlacedState(file->Get(), bytes, placed);
    if (auto failure = FlushWalked(walked.folder.Get(), walked.folderReadable)) {
        outcome.failure = ReplaceFailure{std::move(*failure), ReplaceFailure::Left::NewNotOnDisk};
    }
    LookAfter(folder, walked.name, file->Get(), placed, largest, outcome);
    return outcome;
}

ReplaceOutcome ReplaceLocked(const OpenTarget &target, std::string_view bytes,
                             const ReplacePolicy &policy, const fs::path &base) {
    const Recovery recovery = RecoverFromJournal(target.file, target.status);
    if (recovery == Recovery::Failed) {
        return Unchanged("an interrupted save left it damaged, and its old contents could not "
                         "be put back");
    }
    if (recovery == Recovery::Unread) {
        return Unchanged(kNotReadWhole);
    }
    ReplaceOutcome tooLarge;
    tooLarge.tooLarge = true;
    if (static_cast<std::uintmax_t>(target.status.st_size) > policy.largestFile) {
        return tooLarge;
    }
    // The size looked at under the lock, unless putting the old bytes back
    // has just changed it.
    std::string old;
    const ReadResult read =
        recovery == Recovery::Restored
            ? ReadWhole(target.file, policy.largestFile, old)
            : ReadWholeOfSize(target.file, static_cast<std::uintmax_t>(target.status.st_size),
                              policy.largestFile, old);
    switch (read) {
    case ReadResult::Read:
        break;
    case ReadResult::TooLarge:
        return tooLarge;
    case ReadResult::Short:
        // Neither its copy nor whether it changed can be told from part of it.
        return Unchanged(kNotReadWhole);
    case ReadResult::Failed:
        if (policy.keepCopyFirst) {
            const Failure unread = LastFailure();
            return CopyFailed(
                CopyFailure{CopyFailure::Step::Reading, unread.reason, {}, unread.code});
        }
        return Unchanged(LastFailure());
    }
    if (policy.expected) {
        FileState found{IdentityOf(target.status), old};
        if (!AsExpected(found, *policy.expected)) {
            ReplaceOutcome changed = ChangedSince(std::move(found));
            changed.journalDropped = recovery == Recovery::Dropped;
            return changed;
        }
    }
    KeptCopy copy;
    if (policy.keepCopyFirst && policy.keepCopyFirst(old)) {
        copy = KeepCopyOf({target.folder, target.name, target.file, target.status, old});
        if (copy.failure) {
            return CopyFailed(CopyFailure{
                CopyFailure::Step::Copying, std::move(copy.failure->reason),
                ShownPath(target.reached.parent_path() / copy.name, base), copy.failure->code});
        }
    }
    ReplaceOutcome outcome;
    // With other hard links, only an overwrite lets every name see the new bytes.
    RenameResult renamed = InPlaceInstead{};
    if (target.status.st_nlink <= 1) {
        renamed = ReplaceByRename(target, bytes, policy);
    }
    if (auto *done = std::get_if<ReplaceOutcome>(&renamed)) {
        outcome = std::move(*done);
    } else {
        outcome = ReplaceInPlace(target, old, bytes, policy);
        LookAfter(target.folder, target.name, target.file, target.status, policy.largestFile,
                  outcome);
    }
    if (!copy.name.empty()) {
        const bool changed =
            !outcome.changed &&
            (!outcome.failure || outcome.failure->left != ReplaceFailure::Left::Unchanged);
        if (changed) {
            outcome.keptCopy = ShownPath(target.reached.parent_path() / copy.name, base);
        } else if (copy.made) {
            unlinkat(target.folder, copy.name.c_str(), 0);
        }
    }
    if (!outcome.failure) {
        KeepLeftovers(target.folder, target.name, target.reached, base, bytes, policy, outcome);
    }
    outcome.journalDropped = recovery == Recovery::Dropped;
    return outcome;
}

// The first save, where nothing has the name; nothing when something appeared
// meanwhile, which is then looked at as any other file.
std::optional<ReplaceOutcome> ReplaceAbsent(const fs::path &base, const WalkedPath &walked,
                                            std::string_view bytes, const ReplacePolicy &policy) {
    if (policy.expected && policy.expected->Exists()) {
        return ChangedSince(FileState{});
    }
    // The name's turn, which a save that finds the new file under it waits for
    // too: it then replaces the file only once this save has read it back.
    std::optional<SaveTurn> turn;
    if (auto busy = TakeSaveTurn(walked.folder.Get(), walked.name, walked.status, turn)) {
        return Unchanged(std::move(*busy));
    }
    std::optional<ReplaceOutcome> outcome =
        CreateWhereAbsent(walked, bytes, policy.expected.has_value(), policy.largestFile);
    if (!outcome) {
        return std::nullopt;
    }
    if (!outcome->failure) {
        KeepLeftovers(walked.folder.Get(), walked.name, walked.reached, base, bytes, policy,
                      *outcome);
    }
    return outcome;
}

// The save of the file the walk found, in its turn and under its lock; nothing
// when another file took the name on the way, and the walk must start again.
std::optional<ReplaceOutcome> ReplaceExisting(const fs::path &base, const WalkedPath &walked,
                                              std::string_view bytes, const ReplacePolicy &policy) {
    if (S_ISDIR(walked.status.st_mode)) {
        return Unchanged("a folder of that name is in the way", FailureCode::NotRegularFile);
    }
    if (!S_ISREG(walked.status.st_mode)) {
        return Unchanged("it is not a regular file", FailureCode::NotRegularFile);
    }
    // Root may write anything, so a file without any write bit counts as
    // read-only for everyone: replacing it would undo a player's explicit
    // protection.
    if ((walked.status.st_mode & kAnyWrite) == 0) {
        return Unchanged("the file is read-only", FailureCode::ReadOnly);
    }
    Descriptor file(OpenNoFollow(walked.folder.Get(), walked.name.c_str(),
                                 O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        const Failure refused = LastFailure();
        if (errno == EACCES && policy.keepCopyFirst) {
            // May be written but not read: whether it needs a copy cannot be told.
            Descriptor writable(OpenNoFollow(walked.folder.Get(), walked.name.c_str(),
                                             O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            if (writable.IsOpen()) {
                return CopyFailed(
                    CopyFailure{CopyFailure::Step::Reading, refused.reason, {}, refused.code});
            }
        }
        return Unchanged(refused);
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        return Unchanged(LastFailure());
    }
    if (!SameFile(status, walked.status)) {
        return std::nullopt; // swapped between the look-up and the open
    }
    // The turn of the name, which the new file gets too: a save that finds
    // it there waits until this one has read it back.
    std::optional<SaveTurn> turn;
    if (auto busy = TakeSaveTurn(walked.folder.Get(), walked.name, status, turn)) {
        return Unchanged(std::move(*busy));
    }
    const bool oneNameOnly = status.st_nlink <= 1;
    // Taken when it comes free soon: a program that locks the menu while it
    // writes it gets its turn. Not needed: anyone who may read the menu may
    // lock it.
    (void)LockWithin(file.Get(), kBriefLockWait);
    if (!StillNamed(walked.folder.Get(), walked.name, status) || fstat(file.Get(), &status) != 0) {
        return std::nullopt;
    }
    if (turn && oneNameOnly && status.st_nlink > 1) {
        return std::nullopt; // linked meanwhile: its turn is taken again, for every name
    }
    return ReplaceLocked({walked.folder.Get(), walked.folderReadable, walked.name, walked.reached,
                          file.Get(), status},
                         bytes, policy, base);
}

} // namespace

ReplaceOutcome ReplaceFileBelow(const fs::path &base, const fs::path &relative,
                                std::string_view bytes, const ReplacePolicy &policy) {
    // Another save may replace the file while this one waits for its turn:
    // then the walk starts again, to the file that now has the name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const WalkedPath walked = WalkBelow(base, relative, MissingFolders::Make);
        if (walked.problem) {
            return Unchanged(*walked.problem, walked.code);
        }
        std::optional<ReplaceOutcome> outcome = walked.exists
                                                    ? ReplaceExisting(base, walked, bytes, policy)
                                                    : ReplaceAbsent(base, walked, bytes, policy);
        if (outcome) {
            return std::move(*outcome);
        }
    }
    return Unchanged("it kept being replaced by something else while it was being saved");
}

} // namespace varnholt
