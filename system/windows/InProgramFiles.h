#pragma once

#include <filesystem>

namespace varnholt {

// Windows: whether `folder` (empty: the working directory) lies in Program
// Files or Program Files (x86), as the shell's known folders name them, which
// only administrators may change. Names are compared as Windows does, without
// regard to case. False when it cannot be told.
[[nodiscard]] bool InProgramFiles(const std::filesystem::path &folder);

} // namespace varnholt
