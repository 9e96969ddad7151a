#pragma once

#include "FileState.h"
#include "ReplaceFailure.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// Looks at a file's current bytes and says whether a copy of them must be
// kept before it is replaced.
using NeedsCopyTest = std::function<bool(std::string_view bytes)>;

// What the caller wants beyond the replacement itself.
struct ReplacePolicy {
    // Asked about the file's current bytes whenever there is a file, an empty
    // one too; when it says so, a copy of them is kept beside the file first,
    // as KeepCopyBeside (KeepCopy.h) names and places it. Unset: never. A
    // file whose bytes cannot be read is never replaced: with this set, that
    // is the outcome's copyFailure (whether it needs a copy cannot be told);
    // unset, its failure.
    NeedsCopyTest keepCopyFirst;
    // Asked instead about a leftover's bytes (see ReplaceFileBelow), where
    // what needs no copy differs from the file's own rule. Unset:
    // keepCopyFirst.
    NeedsCopyTest leftoverNeedsCopy;
    // A file larger than this is neither replaced nor copied, nor read to the
    // end to decide: it cannot be one the caller wrote.
    std::size_t largestFile = 1024 * 1024;
    // The file as the caller last found it. When set, nothing is written
    // unless the file is still exactly that (checked under the save's lock
    // before anything is copied, and again at the last moment: just before
    // the rename, or the first byte written in place); otherwise the
    // outcome's `changed` says what is there now. Unset: whatever the file
    // holds.
    std::optional<FileState> expected;
};

struct ReplaceOutcome {
    // Set when the replacement failed; the copy, if any, was not kept then
    // unless the file was left changed.
    std::optional<ReplaceFailure> failure;
    // Set when the copy that the policy asked for could not be made, or when
    // the file could not be read to ask the policy; nothing was replaced.
    std::optional<CopyFailure> copyFailure;
    // Set when the file was larger than the policy's largest file.
    bool tooLarge = false;
    // The copy that was kept (made by this save, or found holding the same
    // bytes), relative to the base folder where it lies inside.
    std::filesystem::path keptCopy;
    // Copies kept, relative to the base folder, of leftovers beside the file
    // that may hold another program's changes (see ReplaceFileBelow).
    std::vector<std::filesystem::path> keptLeftovers;
    // What the old file had that the new one could not be given, such as
    // "access list".
    std::vector<std::string> notKept;
    // A save in place had been cut short here, but the file was changed
    // since: it was kept as it was, and that save's journal dropped.
    bool journalDropped = false;
    // Set when the file was not as the policy expected: how it was found
    // instead. Nothing was written.
    std::optional<FileState> changed;
    // Set when the new bytes had been put in place but the file, read back
    // once they were on disk, held something else: another program that takes
    // no lock wrote it meanwhile, and what it wrote was kept. How the file was
    // found then.
    std::optional<FileState> changedWhileSaving;
    // The file as it is once the new bytes are in place, for a later
    // expectation; unset when they are not, or when what the file holds is
    // not known.
    std::optional<FileState> placed;

    [[nodiscard]] bool Replaced() const {
        return !failure && !copyFailure && !tooLarge && !changed && !changedWhileSaving;
    }
};

// Replaces the file `relative` below the folder `base` with `bytes`, so that
// it ends up either complete or byte for byte as it was, even if the program
// is killed or the power fails on the way. Missing folders are made first,
// each flushed into its parent (on POSIX by the walk that reaches the file).
// On POSIX, links are followed as WalkBelow says; the new bytes go to a
// private temporary file beside the file, which gets the old file's owner,
// group, mode, access list and user attributes, is flushed to disk and only
// then renamed into its place, and the folder is flushed after that. Where no
// new file can take its place (the folder takes no new file, the file has
// other hard links, or a new file could not keep its owner or group), it is
// overwritten in place behind a journal (see Journal.h). Saves of one file
// take turns. A file without any write permission bit is left alone. Paths in
// reasons are shown relative to `base`. Once the file is replaced, the
// temporary files that interrupted saves of it left beside it are removed:
// regular files of TemporaryNameBeside's names, never anything else of such a
// name (which is not even opened), and never one that a save still running
// holds (on POSIX locked, on Windows open). On POSIX, where the file's place
// is taken by exchanging names, one may hold what another program wrote in
// the moment of the exchange: only one that is empty, holds exactly the new
// bytes, or holds what the policy's leftoverNeedsCopy (or else
// keepCopyFirst) says needs no copy is removed, and any other is kept as a copy first
// (keptLeftovers), or else left where it is.
[[nodiscard]] ReplaceOutcome ReplaceFileBelow(const std::filesystem::path &base,
                                              const std::filesystem::path &relative,
                                              std::string_view bytes, const ReplacePolicy &policy);

} // namespace varnholt
