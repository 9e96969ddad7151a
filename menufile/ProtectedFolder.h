#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <string>

namespace varnholt {

// What a player whose game lies under Program Files can do about a save that
// Windows refuses there, for good: a menu saved once as administrator would
// keep Program Files' permissions, and every later save would need an
// administrator again. So: the game outside Program Files, or the player's
// account given write access to the menu's folder, with the icacls line that
// does it for `gameFolder` (by default the working directory).
[[nodiscard]] std::string ProtectedFolderAdvice(const std::filesystem::path &gameFolder);

// True when a save into `gameFolder` (by default the working directory) was
// refused for want of permission (`code`, as the save reported it) and the
// folder lies in Program Files, which only administrators may change.
[[nodiscard]] bool RefusedInProtectedFolder(const std::filesystem::path &gameFolder,
                                            FailureCode code);

} // namespace varnholt
