#pragma once

#include "RemoveUnlessKept.h"
#include "ReplaceFailure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Looks at a file's current bytes and says whether a copy of it must be kept
// before it is replaced.
using NeedsCopyTest = std::function<bool(std::string_view bytes)>;

// When `file` exists and `needsCopy` says so of its bytes, keeps a copy of it
// as "<name>.bak" beside it, flushed to disk, with its owner and mode where
// they can be kept. It never writes an existing file or a link of that name.
// `copy` then holds the copy, removed again unless kept.
[[nodiscard]] std::optional<CopyFailure> KeepCopyIfNeeded(const std::filesystem::path &file,
                                                          const NeedsCopyTest &needsCopy,
                                                          std::optional<RemoveUnlessKept> &copy);

} // namespace varnholt
