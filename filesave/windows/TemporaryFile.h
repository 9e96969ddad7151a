#pragma once

#include "FileHandle.h"

#include <filesystem>

namespace varnholt {

// Windows: creates a new temporary file beside `target`, open for writing,
// and sets `created` to its path; never reuses an existing name. No file, with
// errno saying why, when none could be made.
[[nodiscard]] FileHandle CreateTemporaryBeside(const std::filesystem::path &target,
                                               std::filesystem::path &created);

} // namespace varnholt
