#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace varnholt {

// A file overwritten in place can be torn by a crash. Before its first byte is
// overwritten, its old bytes and a digest of each sector of the new ones go
// to a journal in the user's own state folder (StateFolder.h), flushed to
// disk; the journal goes once the new bytes are on disk. One journal per file,
// named after its device and inode, which do not change when the file or a
// folder above it is renamed: the path is kept in it only as a hint. A planted
// folder or journal (another user's, open to others, a link) is never applied
// nor written.

// Writes the journal for the file with status `file`, found at `path`, and
// flushes it and its folder. On failure, returns the reason.
[[nodiscard]] std::optional<std::string> WriteJournal(const struct stat &file,
                                                      const std::filesystem::path &path,
                                                      std::string_view oldBytes,
                                                      std::string_view newBytes);

// Whether a journal of this user's for the file with status `file` is there.
[[nodiscard]] bool HasJournal(const struct stat &file);

// Removes the journal of the file with status `file`; a missing one is fine.
void RemoveJournal(const struct stat &file);

enum class Recovery {
    // No journal, or the file holds the old or the new bytes: nothing to do.
    NothingToDo,
    // The file held what the cut-short save could have left (each sector the
    // old or the new one, or zeros past the old end, at a length that save
    // could have left): its old bytes were put back.
    Restored,
    // The file held something else, changed since by someone else: it was
    // kept, and the journal dropped.
    Dropped,
    // The file was torn, and putting the old bytes back failed.
    Failed,
    // The file or its journal could not be read whole (ReadResult::Short):
    // whether it is torn cannot be told, and both stay as they are.
    Unread,
};

// Finishes what an interrupted save in place left: `descriptor` is the file,
// open for reading and writing and locked, with status `file`.
[[nodiscard]] Recovery RecoverFromJournal(int descriptor, const struct stat &file);

// The largest file a journal is kept for, and read back.
inline constexpr std::size_t kLargestJournalledFile = 4 * 1024 * 1024;

} // namespace varnholt
