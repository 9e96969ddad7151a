#pragma once

#include "FailureCode.h"
#include "posix/Descriptor.h"

#include <optional>
#include <string>

#include <sys/stat.h>

namespace varnholt {

// A user's saves of one file (two programs of theirs saving it; a save in place
// and its journal; a start putting back what a cut-short save left) take turns
// through an exclusive lock on "<device>-<inode>.lock" in the user's private
// state folder (StateFolder.h), keyed like the file's journal. Nobody else
// can open that file, so nobody else can hold the turn: a lock on the file
// being saved, which anyone who may read it can take, is never needed. The
// holder removes the lock file when its turn ends.
class SaveTurn {
public:
    SaveTurn(Descriptor folder, std::string name, Descriptor lock);
    SaveTurn(SaveTurn &&other) noexcept;
    SaveTurn &operator=(SaveTurn &&) = delete;
    ~SaveTurn();

private:
    Descriptor m_folder;
    std::string m_name;
    Descriptor m_lock;
};

// Waits, up to kLongestLockWait, for the turn to save the file with status
// `file`, and sets `turn` once it is this save's. Nothing then, nor when the
// state folder cannot hold the lock (it cannot be made, or is not private):
// the save goes ahead without a turn, guarded only by its comparison with
// the file its caller expects (ReplacePolicy::expected). Otherwise why not:
// kInUseByAnotherProgram and FailureCode::InUse when another save of this
// user's kept the turn.
[[nodiscard]] std::optional<Failure> TakeSaveTurn(const struct stat &file,
                                                  std::optional<SaveTurn> &turn);

} // namespace varnholt
