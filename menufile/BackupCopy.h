#pragma once

#include "RemoveUnlessKept.h"

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// A menu this program cannot read back (hand-made, another tool's, or with its
// line ends changed) would be lost for good: when `menu` is not empty and holds
// no line that the reader acts on, this keeps a copy of it as "<name>.bak"
// beside it, flushed to disk, with its owner and mode where they can be kept.
// It never writes an existing file or a link of that name. `copy` then holds
// the copy, removed again unless kept. Paths in failures are shown relative to
// `gameFolder`.
[[nodiscard]] std::optional<std::string>
KeepCopyOfForeignMenu(const std::filesystem::path &menu, const std::filesystem::path &gameFolder,
                      std::optional<RemoveUnlessKept> &copy);

} // namespace varnholt
