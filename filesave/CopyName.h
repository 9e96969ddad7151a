#pragma once

#include <filesystem>

namespace varnholt {

// The copies kept of a file before it is replaced lie beside it, each under a
// name of its own that no later copy takes: "<name>.bak" for the first, then
// "<name>.2.bak", "<name>.3.bak", ... up to kMostCopies.
inline constexpr int kMostCopies = 1000;
// Why no copy could be kept when every name up to kMostCopies is taken.
inline constexpr const char *kEveryCopyNameTaken =
    "every name for a copy, up to this one, is taken; move some of the copies elsewhere";

// The name of the copy numbered `number` (from 1) of the file `target`, in the
// same folder.
[[nodiscard]] std::filesystem::path CopyNameBeside(const std::filesystem::path &target, int number);

} // namespace varnholt
