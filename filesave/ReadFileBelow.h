#pragma once

#include "FailureCode.h"
#include "FileState.h"
#include "ReadToSize.h"
#include "ReplaceFileBelow.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {

struct ReadOutcome {
    enum class Status {
        Read,
        // Nothing by that name, or not a plain regular file.
        Absent,
        // Larger than the limit; not read to its end.
        TooLarge,
        // There, but it could not be read; `reason` says why.
        Failed,
    };
    Status status = Status::Absent;
    std::string bytes;  // when Read
    std::string reason; // when Failed, in the operating system's words
    // An interrupted save had left the file neither old nor new, and its old
    // bytes were put back before it was read.
    bool restored = false;
    // An interrupted save had left a journal, but the file was changed
    // since: it was kept, and the journal dropped.
    bool journalDropped = false;
    // Which file was read, when one was opened.
    std::optional<FileState::Identity> identity;
    // Copies kept, relative to the base folder, of leftovers beside the file
    // that may hold another program's changes (see ReadFileBelow).
    std::vector<std::filesystem::path> keptLeftovers{};

    // The file as this read found it, for a later save's expectation.
    [[nodiscard]] FileState State() const {
        if (status == Status::Absent) {
            return {};
        }
        // A file whose identity could not be told is still a file.
        FileState state{identity.value_or(FileState::Identity{}), std::nullopt};
        if (status == Status::Read) {
            state.bytes = bytes;
        }
        return state;
    }
    // When Failed: what decisions take from `reason`.
    FailureCode code = FailureCode::Other;

    // Turns the read into `failure`, keeping what it learnt of the file
    // (which file it is, a journal dealt with) but none of its bytes.
    void Fail(Failure failure) {
        status = Status::Failed;
        bytes.clear();
        reason = std::move(failure.reason);
        code = failure.code;
    }

    // Takes what reading the file's bytes gave; a failed read's reason is
    // still errno.
    void Take(ReadResult result);
};

// Reads the whole file `relative` below the folder `base`, at most `largest`
// bytes, never waiting on it: something that is not a plain regular file is
// never opened. On POSIX the file is found as ReplaceFileBelow finds it
// (links at every level, the owner rule at each) and what an interrupted save
// left is finished first. With `leftoverNeedsCopy`, the first read of a run
// also looks beside the file for the temporary files interrupted saves left,
// through the same walk: one that may hold another program's changes (not
// empty, not the file as read, and one that `leftoverNeedsCopy` says needs a
// copy) is kept as a numbered copy, as KeepCopyBeside names them, and then
// removed (keptLeftovers); any other is left for the next save to remove, and
// one that a save still running holds is not touched. On Windows no save
// exchanges names with the file, so whatever is left there is only ever this
// program's own, and nothing is looked for.
[[nodiscard]] ReadOutcome ReadFileBelow(const std::filesystem::path &base,
                                        const std::filesystem::path &relative, std::size_t largest,
                                        const NeedsCopyTest &leftoverNeedsCopy = {});

} // namespace varnholt
