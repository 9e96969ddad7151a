#pragma once

#include "ReplaceFileBelow.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace varnholt {

// What a start does with the temporary files that interrupted saves of the
// file `relative` below `base` left beside it, before anything is saved: one
// that may hold another program's changes (neither empty nor what `needsCopy`
// says needs no copy) is kept as a numbered copy, as KeepCopyBeside names
// them, and then removed; any other is left for the next save to remove, and
// one that a save still running holds is not touched. The copies kept,
// relative to `base`. On Windows none: no save there exchanges names with the
// file, so whatever is left is only ever this program's own bytes.
[[nodiscard]] std::vector<std::filesystem::path>
KeepLeftoversBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                   const NeedsCopyTest &needsCopy, std::size_t largest);

} // namespace varnholt
