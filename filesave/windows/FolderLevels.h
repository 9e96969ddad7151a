#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Makes the levels of the folder `relative` below `base` that are not folders
// yet, from the outermost, each as MakeFolderBelow makes it. CreateNewDirectory
// makes them first and reports nothing: making a level that is still missing
// once more is the one way to learn the system's reason. Nothing once every
// level is a folder; else, for the first that is not, why: a file of that name
// is in the way, or the system's words for the failure, with its code.
[[nodiscard]] std::optional<Failure> MakeMissingFolders(const std::filesystem::path &base,
                                                        const std::filesystem::path &relative);

} // namespace varnholt
