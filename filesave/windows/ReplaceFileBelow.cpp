#include "ReplaceFileBelow.h"

#include "FileHandle.h"
#include "LockWait.h"
#include "ShownPath.h"
#include "windows/BackupCopy.h"
#include "windows/FileIdentity.h"
#include "windows/FolderLevels.h"
#include "windows/RemoveUnlessKept.h"
#include "windows/ReplaceWithNewFile.h"
#include "windows/TemporaryFile.h"
#include "windows/WholeFile.h"
#include "windows/WritersKeptOut.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

namespace varnholt {

namespace {

ReplaceOutcome Unchanged(Failure failure) {
    ReplaceOutcome outcome;
    outcome.failure =
        ReplaceFailure{std::move(failure.reason), ReplaceFailure::Left::Unchanged, failure.code};
    return outcome;
}

enum class OldBytes { Absent, Read, TooLarge, Short, Failed };

// A file held open without any sharing cannot even be read: that is waited
// out as long as a lock on the menu would be, and then called in use.
OpenedFile OpenWhenFree(const std::filesystem::path &file) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestLockWait;
    for (;;) {
        OpenedFile opened = OpenRegularFile(file);
        if (opened.status != OpenedFile::Status::Failed || LastErrorCode() != FailureCode::InUse ||
            std::chrono::steady_clock::now() >= giveUp) {
            return opened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OldBytes ReadOld(const std::filesystem::path &file, std::size_t largest, std::string &bytes,
                 std::optional<FileState::Identity> &identity) {
    OpenedFile opened = OpenWhenFree(file);
    if (opened.status == OpenedFile::Status::Absent) {
        return OldBytes::Absent;
    }
    if (opened.status == OpenedFile::Status::Failed) {
        return OldBytes::Failed;
    }
    identity = IdentityOf(opened.file.get());
    switch (ReadWhole(opened.file.get(), largest, bytes)) {
    case ReadResult::Read:
        return OldBytes::Read;
    case ReadResult::TooLarge:
        return OldBytes::TooLarge;
    case ReadResult::Short:
        return OldBytes::Short;
    case ReadResult::Failed:
        break;
    }
    return OldBytes::Failed;
}

// The state of the file as ReadOld found it; nothing when it could not be told.
std::optional<FileState> StateRead(OldBytes read, std::optional<FileState::Identity> identity,
                                   std::string bytes) {
    switch (read) {
    case OldBytes::Absent:
        return FileState{};
    case OldBytes::Read:
        return FileState{identity.value_or(FileState::Identity{}), std::move(bytes)};
    case OldBytes::TooLarge:
    case OldBytes::Short:
    case OldBytes::Failed:
        break;
    }
    return std::nullopt;
}

// What stops the save once the old file has been read: a file other than the
// one expected, one larger than the policy's largest, or one that could not be
// read, the reason for which is still errno. Nothing when it may go on.
std::optional<ReplaceOutcome> StoppedByOld(OldBytes read,
                                           const std::optional<FileState::Identity> &identity,
                                           const std::string &old, const ReplacePolicy &policy) {
    if (policy.expected) {
        if (std::optional<FileState> found = StateRead(read, identity, old);
            found && *found != *policy.expected) {
            ReplaceOutcome outcome;
            outcome.changed = std::move(found);
            return outcome;
        }
    }
    switch (read) {
    case OldBytes::Absent:
    case OldBytes::Read:
        break;
    case OldBytes::TooLarge: {
        ReplaceOutcome outcome;
        outcome.tooLarge = true;
        return outcome;
    }
    case OldBytes::Short:
        return Unchanged({kNotReadWhole});
    case OldBytes::Failed:
        const Failure unread = LastFailure();
        if (!policy.keepCopyFirst) {
            return Unchanged(unread);
        }
        ReplaceOutcome outcome;
        outcome.copyFailure =
            CopyFailure{CopyFailure::Step::Reading, unread.reason, {}, unread.code};
        return outcome;
    }
    return std::nullopt;
}

// How the file is found at the last look, when the policy expects it to be
// something else: another file, or one read only in part, which is no sign
// that another program changed it. Neither when the save may go on.
struct LastLook {
    std::optional<FileState> changed;
    bool unread = false;
};

LastLook LookAgain(const std::filesystem::path &target, const ReplacePolicy &policy) {
    if (!policy.expected) {
        return {};
    }
    std::string now;
    std::optional<FileState::Identity> identity;
    const OldBytes read = ReadOld(target, policy.largestFile, now, identity);
    if (read == OldBytes::Short) {
        return {std::nullopt, true};
    }
    FileState found =
        StateRead(read, identity, std::move(now)).value_or(FileState{identity, std::nullopt});
    if (found == *policy.expected) {
        return {};
    }
    return {std::move(found), false};
}

// The file that now has the name, once `bytes` were put there.
std::optional<FileState> PlacedState(const std::filesystem::path &target, std::string_view bytes) {
    OpenedFile opened = OpenRegularFile(target);
    if (opened.status != OpenedFile::Status::Opened) {
        return std::nullopt;
    }
    return FileState{IdentityOf(opened.file.get()).value_or(FileState::Identity{}),
                     std::string(bytes)};
}

} // namespace

ReplaceOutcome ReplaceFileBelow(const std::filesystem::path &base,
                                const std::filesystem::path &relative, std::string_view bytes,
                                const ReplacePolicy &policy) {
    if (auto missing = MakeMissingFolders(base, relative.parent_path())) {
        return Unchanged(std::move(*missing));
    }
    // Windows links are not followed: the replace works on the name itself.
    const std::filesystem::path target = base / relative;
    // Refused before a copy is made, so that a refusal leaves nothing behind.
    if (auto refused = WhyNotReplaceable(target)) {
        return Unchanged(std::move(*refused));
    }
    // Windows saves take no lock: programs that would write the menu are kept
    // out from the first look at it until just before the replace, and the
    // menu is looked at again once the new file is on disk.
    WritersKeptOut held(target);
    std::string old;
    std::optional<FileState::Identity> identity;
    const OldBytes read = ReadOld(target, policy.largestFile, old, identity);
    if (std::optional<ReplaceOutcome> stopped = StoppedByOld(read, identity, old, policy)) {
        return std::move(*stopped);
    }
    std::optional<RemoveUnlessKept> copy;
    std::filesystem::path kept;
    if (policy.keepCopyFirst && read == OldBytes::Read) {
        if (auto failure = KeepCopyIfNeeded(target, old, policy.keepCopyFirst, copy, kept)) {
            failure->copy = ShownPath(failure->copy, base);
            ReplaceOutcome outcome;
            outcome.copyFailure = std::move(failure);
            return outcome;
        }
    }
    std::optional<FileState> changedMeanwhile;
    bool unreadAtLastLook = false;
    const auto lastLook = [&] {
        const LastLook look = LookAgain(target, policy);
        changedMeanwhile = look.changed;
        unreadAtLastLook = look.unread;
        if (changedMeanwhile || unreadAtLastLook) {
            return false;
        }
        // ReplaceFileW opens the old file itself, and may ask to write it.
        held.Release();
        return true;
    };
    ReplaceOutcome outcome;
    outcome.failure = ReplaceWithNewFile(target, bytes, lastLook);
    if (changedMeanwhile) {
        ReplaceOutcome changed;
        changed.changed = std::move(changedMeanwhile);
        return changed; // the copy, not kept, goes
    }
    if (unreadAtLastLook) {
        return Unchanged({kNotReadWhole}); // the copy, not kept, goes
    }
    const bool changed =
        !outcome.failure || outcome.failure->left != ReplaceFailure::Left::Unchanged;
    if (!outcome.failure) {
        RemoveLeftoverTemporaries(target);
        outcome.placed = PlacedState(target, bytes);
    }
    if (!kept.empty() && changed) {
        outcome.keptCopy = ShownPath(kept, base);
        if (copy) {
            copy->Keep(); // the copy is all that is left of the old file
        }
    }
    return outcome;
}

} // namespace varnholt
