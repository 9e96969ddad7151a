#pragma once

#include "FailureCode.h"
#include "FileHandle.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Windows: a temporary file of this program's beside a file, removed unless
// it was placed. It is held open from the moment it is made, sharing
// everything, so that another save's clean-up, which removes only what nobody
// has open, leaves it alone.
class TemporaryFile {
public:
    TemporaryFile(std::filesystem::path path, void *hold);
    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    TemporaryFile &operator=(TemporaryFile &&) = delete;
    ~TemporaryFile();

    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }
    // Lets go of the file: ReplaceFileW refuses a replacement that is open.
    // A clean-up in the moment after can take it, and the replace then fails
    // with the old file as it was.
    void LetGo();
    // Once it has been moved to its name: nothing to remove.
    void Placed() { m_path.clear(); }

private:
    std::filesystem::path m_path;
    void *m_hold;
};

// A temporary file just made and the stream that fills it, or why none could
// be made.
struct NewTemporaryFile {
    std::optional<TemporaryFile> file;
    FileHandle writer;
    Failure failure;
};

// Creates a new temporary file beside `target`, open for writing; never
// reuses an existing name.
[[nodiscard]] NewTemporaryFile CreateTemporaryFile(const std::filesystem::path &target);

// Removes the temporary files that interrupted saves of `target` left beside
// it: regular files whose names have exactly that form, or that of a copy's
// temporary (CopysTemporaryTarget), and only those that nobody has open, as a save still running
// has its own. Each is looked at before it is opened, and opened without following a link. Failures
// are ignored; the next save tries again. Unlike POSIX's, these are removed whatever they hold:
// ReplaceFileW is given no backup name and no save here exchanges names with the menu, so a
// leftover is only ever a new menu or a copy this program was writing, never what another program
// wrote to the menu.
void RemoveLeftoverTemporaries(const std::filesystem::path &target);

} // namespace varnholt
