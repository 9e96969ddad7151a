#include "ReadFileBelow.h"

#include "FileHandle.h"
#include "ShownPath.h"
#include "posix/Descriptor.h"
#include "posix/FileIdentity.h"
#include "posix/FileLock.h"
#include "posix/Journal.h"
#include "posix/OncePerRun.h"
#include "posix/OpenNoFollow.h"
#include "posix/SaveTurn.h"
#include "posix/TemporaryFile.h"
#include "posix/WalkBelow.h"
#include "posix/WholeFile.h"

#include <cerrno>

#include <fcntl.h>

namespace varnholt {

namespace {

ReadOutcome Failed(Failure failure) {
    ReadOutcome outcome;
    outcome.Fail(std::move(failure));
    return outcome;
}

// Puts back what an interrupted save in place left, if it left a journal:
// in the file's save turn, so never while that save still runs. Nothing when
// the file may be read now; else why not, such as another save of this user's
// that keeps the turn (the journal then stays for a later start).
std::optional<Failure> RecoverIfInterrupted(const WalkedPath &walked, const struct stat &status,
                                            Recovery &recovery) {
    if (!HasJournal(status)) {
        return std::nullopt;
    }
    Descriptor file(OpenNoFollow(walked.folder.Get(), walked.name.c_str(),
                                 O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (!file.IsOpen() || fstat(file.Get(), &now) != 0 || !SameFile(now, status)) {
        return std::nullopt;
    }
    std::optional<SaveTurn> turn;
    if (auto busy = TakeSaveTurn(walked.folder.Get(), walked.name, now, turn)) {
        return busy;
    }
    (void)LockWithin(file.Get(), kBriefLockWait); // as a save takes it
    recovery = RecoverFromJournal(file.Get(), now);
    return std::nullopt;
}

// The file the walk found, read.
ReadOutcome ReadWalked(const WalkedPath &walked, std::size_t largest) {
    if (walked.folderMissing || walked.notRegular) {
        return {};
    }
    if (walked.problem) {
        return Failed({*walked.problem});
    }
    // Something other than a regular file is never opened: opening some
    // devices has effects of their own.
    if (!walked.exists || !S_ISREG(walked.status.st_mode)) {
        return {};
    }
    Recovery recovery = Recovery::NothingToDo;
    if (auto held = RecoverIfInterrupted(walked, walked.status, recovery)) {
        return Failed(std::move(*held));
    }
    if (recovery == Recovery::Unread) {
        return Failed({kNotReadWhole});
    }
    const bool restored = recovery == Recovery::Restored;
    const bool dropped = recovery == Recovery::Dropped;
    Descriptor file(OpenNoFollow(walked.folder.Get(), walked.name.c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return errno == ENOENT ? ReadOutcome{} : Failed(LastFailure());
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        return Failed(LastFailure());
    }
    if (!S_ISREG(status.st_mode)) {
        return {};
    }
    ReadOutcome outcome{ReadOutcome::Status::Read, {}, {}, restored, dropped, std::nullopt};
    outcome.identity = IdentityOf(status);
    if (static_cast<std::uintmax_t>(status.st_size) > largest) {
        outcome.status = ReadOutcome::Status::TooLarge;
        return outcome;
    }
    outcome.Take(ReadWholeOfSize(file.Get(), static_cast<std::uintmax_t>(status.st_size), largest,
                                 outcome.bytes));
    return outcome;
}

// Keeps what may be another program's work among the leftovers beside the
// file, as a numbered copy; the rest stays for the next save.
std::vector<std::filesystem::path>
KeepLeftovers(const WalkedPath &walked, const std::filesystem::path &base, std::string_view read,
              const NeedsCopyTest &needsCopy, std::size_t largest) {
    // Neither what a save killed before it wrote leaves, nor the file as it
    // stands, nor one that needs no copy: those hold nobody's work.
    const auto fateOf = [&](std::string_view left) {
        return !left.empty() && left != read && needsCopy(left) ? LeftoverFate::KeepCopy
                                                                : LeftoverFate::Leave;
    };
    std::vector<std::filesystem::path> kept;
    for (const std::string &copy : ClearLeftoverTemporaries(walked.folder.Get(), walked.name,
                                                            fateOf, LeftoverFate::Leave, largest)) {
        kept.push_back(ShownPath(walked.reached.parent_path() / copy, base));
    }
    return kept;
}

} // namespace

ReadOutcome ReadFileBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                          std::size_t largest, const NeedsCopyTest &leftoverNeedsCopy) {
    const WalkedPath walked = WalkBelow(base, relative);
    ReadOutcome outcome = ReadWalked(walked, largest);
    static OncePerRun looked;
    if (leftoverNeedsCopy && walked.folder.IsOpen() && looked.First(walked.reached)) {
        outcome.keptLeftovers =
            KeepLeftovers(walked, base, outcome.bytes, leftoverNeedsCopy, largest);
    }
    return outcome;
}

} // namespace varnholt
