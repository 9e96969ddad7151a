#pragma once

#include "RemoveUnlessKept.h"
#include "ReplaceFailure.h"
#include "ReplaceFileBelow.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// Windows: when `needsCopy` says so of `bytes`, the current bytes of `file`,
// keeps a copy of them as "<name>.bak" beside it: written under a temporary
// name, flushed, and only then moved to that name, which it never replaces.
// An existing copy that holds exactly these bytes counts as made. `copy` then
// holds a copy made here, removed again unless kept.
[[nodiscard]] std::optional<CopyFailure> KeepCopyIfNeeded(const std::filesystem::path &file,
                                                          std::string_view bytes,
                                                          const NeedsCopyTest &needsCopy,
                                                          std::optional<RemoveUnlessKept> &copy);

} // namespace varnholt
