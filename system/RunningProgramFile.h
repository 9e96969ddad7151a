#pragma once

#include <filesystem>

namespace varnholt {

// The running program's own file as the system names it (on Linux with links
// resolved; on Windows as GetModuleFileNameW gives it, however long); empty
// when the system cannot say.
[[nodiscard]] std::filesystem::path RunningProgramFile();

} // namespace varnholt
