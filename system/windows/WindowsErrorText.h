#pragma once

#include "FailureCode.h"
#include "FileInUse.h"

#include <string>

namespace varnholt {

// Windows' words for the error code `error` (from GetLastError), as the
// player is shown them; a file in use (a sharing or lock violation) says so
// with kInUseByAnotherProgram.
[[nodiscard]] std::string WindowsErrorText(unsigned long error);

// The code for `error`.
[[nodiscard]] FailureCode WindowsErrorCode(unsigned long error);

// Both together.
[[nodiscard]] Failure WindowsFailure(unsigned long error);

} // namespace varnholt
