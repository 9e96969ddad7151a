#pragma once

#include "GamePlaces.h"

namespace varnholt {

// The places of the system the program runs on, from its home folder,
// environment and (on Windows) the registry, read here for the search.
[[nodiscard]] GamePlaces ThisSystemsGamePlaces();

} // namespace varnholt
