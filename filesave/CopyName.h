#pragma once

#include <filesystem>
#include <optional>

namespace varnholt {

// The copies kept of a file before it is replaced lie beside it, each under a
// name of its own that no later copy takes: "<name>.bak" for the first, then
// "<name>.2.bak", "<name>.3.bak", ... up to kMostCopies.
inline constexpr int kMostCopies = 1000;
// Why no copy could be kept when the last of the copies' names is taken.
inline constexpr const char *kEveryCopyNameTaken =
    "a copy already has this name, the last one a copy may take; move the copies elsewhere";

// The name of the copy numbered `number` (from 1) of the file `target`, in the
// same folder.
[[nodiscard]] std::filesystem::path CopyNameBeside(const std::filesystem::path &target, int number);

// The number of the copy that `fileName` names, when it is exactly one of
// CopyNameBeside's names for a target named `targetName`.
[[nodiscard]] std::optional<int> CopyNumberOf(const std::filesystem::path &fileName,
                                              const std::filesystem::path &targetName);

} // namespace varnholt
