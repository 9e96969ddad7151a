#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Makes the folder `relative` below `base`; its parent must exist. On POSIX
// the parent is reached as WalkBelow reaches it, so that nobody else's link on
// the way decides where the new folder goes: under sudo, a folder made through
// someone else's link would be root's, in whatever place that link names.
// Nothing when the folder was made, else why not (one is there already, a
// parent is missing, a link was refused), in the system's words where it has
// them, with its code.
[[nodiscard]] std::optional<Failure> MakeFolderBelow(const std::filesystem::path &base,
                                                     const std::filesystem::path &relative);

} // namespace varnholt
