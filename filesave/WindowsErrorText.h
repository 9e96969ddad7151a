#pragma once

#include <string>

namespace varnholt {

// Windows' words for the error code `error` (from GetLastError), as the
// player is shown them.
[[nodiscard]] std::string WindowsErrorText(unsigned long error);

} // namespace varnholt
