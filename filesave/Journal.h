#pragma once

#include "CompleteFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace varnholt {

// A file overwritten in place can be torn by a crash. Before its first byte is
// overwritten, its old bytes (and the new ones) go to a journal in the user's
// own state folder, $XDG_STATE_HOME/varnholt (by default
// ~/.local/state/varnholt), flushed to disk and naming the file, with the new
// bytes' size and digest; the journal goes once the new bytes are on disk. One journal per file,
// named after its device and inode.

// Writes the journal for the file with status `file`, found at `path`, and
// flushes it. On failure, returns the reason.
[[nodiscard]] std::optional<std::string> WriteJournal(const struct stat &file,
                                                      const std::filesystem::path &path,
                                                      std::string_view oldBytes,
                                                      std::string_view newBytes);

// Whether a journal for the file with status `file` is there.
[[nodiscard]] bool HasJournal(const struct stat &file);

// Removes the journal of the file with status `file`; a missing one is fine.
void RemoveJournal(const struct stat &file);

enum class Recovery {
    // No journal, or the file holds the old or the new bytes, or a complete
    // file written since: nothing to do.
    NothingToDo,
    // The file held neither: its old bytes were put back.
    Restored,
    // The file held neither, and putting the old bytes back failed.
    Failed,
};

// Finishes what an interrupted save in place left: `descriptor` is the file,
// open for reading and writing and locked, found at `path`. A journal that
// names another path is left alone, and so is a file that `complete` calls
// whole.
[[nodiscard]] Recovery RecoverFromJournal(int descriptor, const struct stat &file,
                                          const std::filesystem::path &path,
                                          const CompleteFileTest &complete);

// The largest file a journal is kept for, and read back.
inline constexpr std::size_t kLargestJournalledFile = 4 * 1024 * 1024;

} // namespace varnholt
