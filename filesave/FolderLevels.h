#pragma once

#include "FailureCode.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace varnholt {

// How many of the folders of the file `relative` below `base`, from the
// outermost, are there: for ReplacePolicy::foldersThatExisted, counted before
// the caller makes the rest.
[[nodiscard]] std::size_t ExistingFolderLevels(const std::filesystem::path &base,
                                               const std::filesystem::path &relative);

// After CreateNewDirectory, which reports nothing: when the folder `relative`
// below `gameFolder` is still not there, names the first of its levels that
// could not be made and why, in the operating system's words where it has
// them, with the code of that failure. Nothing when every level is a folder.
[[nodiscard]] std::optional<Failure> WhyFolderIsMissing(const std::filesystem::path &gameFolder,
                                                        const std::filesystem::path &relative);

} // namespace varnholt
