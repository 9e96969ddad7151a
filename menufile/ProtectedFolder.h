#pragma once

#include "FailureCode.h"

#include <filesystem>

namespace varnholt {

// What a player whose game lies under Program Files can do about a save that
// Windows refuses there.
inline constexpr const char *kProtectedFolderAdvice =
    "Windows allows only administrators to change files in Program Files. Start Varnholt "
    "once as administrator (right-click varnholt.exe, \"Run as administrator\") and press OK, "
    "or install the game outside Program Files.";

// True when a save into `gameFolder` (by default the working directory) was
// refused for want of permission (`code`, as the save reported it) and the
// folder lies in Program Files, which only administrators may change.
[[nodiscard]] bool RefusedInProtectedFolder(const std::filesystem::path &gameFolder,
                                            FailureCode code);

} // namespace varnholt
