#pragma once

#include "FailureCode.h"
#include "posix/Descriptor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace varnholt {

// A temporary file of this program's beside a file, removed unless it was
// placed. It is locked for as long as it is open, so that another save's
// clean-up leaves it alone.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string name, Descriptor file);
    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile &operator=(TemporaryFile &&) = delete;
    ~TemporaryFile();

    [[nodiscard]] int Get() const { return m_file.Get(); }
    [[nodiscard]] const std::string &Name() const { return m_name; }
    // Once it has been renamed or linked into place.
    void Placed() { m_name.clear(); }

private:
    int m_folder;
    std::string m_name;
    Descriptor m_file;
};

// A temporary file just made, or why none could be: errno's value, the
// reason for the player and its code.
struct NewTemporaryFile {
    std::optional<TemporaryFile> file;
    int error = 0;
    std::string reason;
    FailureCode code = FailureCode::Other;
};

// Creates a new temporary file beside `target` in `folder`, private (0600)
// until its maker gives it another mode, and locked where the drive takes
// locks; never reuses an existing name. Whoever opens it first cannot hold
// the save up: the lock is waited for as long as the menu's.
[[nodiscard]] NewTemporaryFile CreateTemporaryFile(int folder, const std::string &target);

// Fills the temporary file with `bytes` and flushes it to disk. The reason
// when it fails.
[[nodiscard]] std::optional<std::string> FillAndFlush(const TemporaryFile &file,
                                                      std::string_view bytes);

// Links `from` to `to` in `folder`, then removes `from`, without ever
// replacing what `to` names. False, with errno set, when it could not.
[[nodiscard]] bool LinkWithoutReplacing(int folder, const std::string &from, const std::string &to);

// Exchanges what `first` and `second` in `folder` name, in one step. False,
// with errno set, when it could not.
[[nodiscard]] bool ExchangeNames(int folder, const std::string &first, const std::string &second);

// Whether errno, after ExchangeNames failed, says only that the file system
// cannot exchange names (FAT, FUSE, many network file systems).
[[nodiscard]] bool CannotExchange(int error);

// Whether errno, after LinkWithoutReplacing failed, says only that the file
// system has neither hard links nor a rename that refuses to replace (FAT
// through FUSE answers EINVAL), so that the file must be made another way.
[[nodiscard]] bool NeitherLinkNorExclusiveRename(int error);

// What becomes of a leftover temporary file, told from its bytes.
enum class LeftoverFate {
    // A save's own, which holds nobody's work: removed.
    Remove,
    // May hold another program's work: kept as a copy of the file
    // (KeepCopyOf), then removed.
    KeepCopy,
    // Left where it is, for a later look.
    Leave,
};
using LeftoverTest = std::function<LeftoverFate(std::string_view bytes)>;

// Deals with the temporary files that interrupted saves of `target` left in
// `folder` as `fateOf` says: regular files whose names have exactly that
// form, and only those that no live save holds locked. Each is looked at
// before it is opened, so that nothing else of that name (a FIFO, a device, a
// link) is ever opened. One that cannot be kept, or cannot be read whole
// within `largest` bytes, stays where it is. The temporaries of copies cut
// short (CopysTemporaryTarget) are never read: what they copied is still
// there, and `cutCopies` is their fate, Remove or Leave. The names of the
// copies kept.
[[nodiscard]] std::vector<std::string>
ClearLeftoverTemporaries(int folder, const std::string &target, const LeftoverTest &fateOf,
                         LeftoverFate cutCopies, std::size_t largest);

} // namespace varnholt
