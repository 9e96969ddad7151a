#pragma once

#include "FileInUse.h"

#include <string>

namespace varnholt {

// Windows' words for the error code `error` (from GetLastError), as the
// player is shown them; a file in use (a sharing or lock violation) says so
// with kInUseByAnotherProgram.
[[nodiscard]] std::string WindowsErrorText(unsigned long error);

} // namespace varnholt
