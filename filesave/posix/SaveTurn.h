#pragma once

#include "FailureCode.h"
#include "posix/Descriptor.h"

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace varnholt {

// A user's saves of one file (two programs of theirs saving it; a save in place
// and its journal; a start putting back what a cut-short save left) take turns
// through an exclusive lock on a file in the user's private state folder
// (StateFolder.h), named after the folder that holds the file and the file's
// name there, "<device>-<inode>-<name>.lock": whichever file the name leads to,
// the old one or the one a save just put in its place, its saves wait for the
// same lock. A file with other hard links can also be reached by another name:
// its turn is also taken on "<device>-<inode>.lock", keyed like its journal.
// Nobody else can open those files, so nobody else can hold the turn: a lock
// on the file being saved, which anyone who may read it can take, is never
// needed. The holder removes the lock files when its turn ends.
class SaveTurn {
public:
    explicit SaveTurn(Descriptor folder);
    SaveTurn(SaveTurn &&other) noexcept;
    SaveTurn &operator=(SaveTurn &&) = delete;
    ~SaveTurn();

private:
    friend std::optional<Failure> TakeSaveTurn(int folder, const std::string &name,
                                               const struct stat &file,
                                               std::optional<SaveTurn> &turn);

    Descriptor m_folder;
    std::vector<std::string> m_names;
    std::vector<Descriptor> m_locks;
    // Whether this turn's end is the first in its state folder this run.
    bool m_cleansUp = false;
};

// Waits, up to kLongestLockWait, for the turn to save `name` in the folder open
// as `folder`, which leads to the file with status `file` (or to nothing: an
// empty status), and sets `turn` once it is this save's. Nothing then, nor
// when the state folder cannot hold the lock (it cannot be made, or is not
// private): the save goes ahead without a turn, guarded only by its
// comparison with the file its caller expects (ReplacePolicy::expected).
// Otherwise why not: kInUseByAnotherProgram and FailureCode::InUse when
// another save of this user's kept the turn.
[[nodiscard]] std::optional<Failure> TakeSaveTurn(int folder, const std::string &name,
                                                  const struct stat &file,
                                                  std::optional<SaveTurn> &turn);

} // namespace varnholt
