#pragma once

#include "ReplaceFailure.h"
#include "ReplaceFileBelow.h"
#include "windows/RemoveUnlessKept.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// Windows: when `needsCopy` says so of `bytes`, the current bytes of `file`,
// keeps a copy of them beside it under the first of the copies' names
// (CopyName.h) where nothing stands yet: written under a temporary name,
// flushed, and only then moved to that name, which it never replaces. A copy
// that holds exactly these bytes counts as made. `kept` is then the copy's
// path (on failure, the name last tried), and `copy` holds a copy made here,
// removed again unless kept.
[[nodiscard]] std::optional<CopyFailure> KeepCopyIfNeeded(const std::filesystem::path &file,
                                                          std::string_view bytes,
                                                          const NeedsCopyTest &needsCopy,
                                                          std::optional<RemoveUnlessKept> &copy,
                                                          std::filesystem::path &kept);

} // namespace varnholt
