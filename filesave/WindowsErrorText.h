#pragma once

#include <string>

namespace varnholt {

// What the player is told when another program holds the file open without
// sharing it (Windows' sharing and lock violations): the cause is that
// program, not a permission.
inline constexpr const char *kInUseByAnotherProgram =
    "it is in use by another program; close it and press OK again";

// Windows' words for the error code `error` (from GetLastError), as the
// player is shown them; a file in use says so.
[[nodiscard]] std::string WindowsErrorText(unsigned long error);

} // namespace varnholt
