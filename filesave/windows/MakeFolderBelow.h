#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Makes the folder `relative` below `base`; its parent must exist. (On POSIX
// the save's walk makes the folders it finds missing, WalkBelow.) Nothing when
// the folder was made, else why not (one is there already, a parent is
// missing), in the system's words, with its code.
[[nodiscard]] std::optional<Failure> MakeFolderBelow(const std::filesystem::path &base,
                                                     const std::filesystem::path &relative);

} // namespace varnholt
