#pragma once

#include "ReplaceFailure.h"
#include "ReplaceFileBelow.h"
#include "windows/RemoveUnlessKept.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// Windows: when `needsCopy` says so of `bytes`, the current bytes of `file`,
// keeps a copy of them beside it (KeepCopyBeside): written under a temporary
// name, flushed, and only then moved to the copy's name, which it never
// replaces. The player's own file is one whose owner is the user the program
// runs as: a copy that an elevated run made (which Windows may give to the
// Administrators group) or one on a drive that keeps no owners never counts,
// and a new copy is kept instead. `kept` is then the copy's path (on failure,
// the name last tried), and `copy` holds a copy made here, removed again
// unless kept.
[[nodiscard]] std::optional<CopyFailure> KeepCopyIfNeeded(const std::filesystem::path &file,
                                                          std::string_view bytes,
                                                          const NeedsCopyTest &needsCopy,
                                                          std::optional<RemoveUnlessKept> &copy,
                                                          std::filesystem::path &kept);

} // namespace varnholt
