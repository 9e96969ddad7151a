#pragma once

#include "GamePlaces.h"

namespace varnholt {

// The places of the system the program runs on: on Linux from HOME (the root
// when it is not set or empty), WINEPREFIX and the user's name for the drives'
// folders; on Windows from Steam's record in the registry and the Program
// Files and SystemDrive variables (C: when it is not set), read as UTF-16.
// Each path is cleaned as CleanPath says, an empty one left out.
[[nodiscard]] GamePlaces ThisSystemsGamePlaces();

} // namespace varnholt
