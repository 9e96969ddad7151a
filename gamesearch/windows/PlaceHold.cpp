/*
 * No lock is taken here, so every HoldPlace call succeeds.
 */
#include "PlaceHold.h"

namespace varnholt {

void PlaceHold::Release() {}

std::optional<PlaceHold> HoldPlace(const std::filesystem::path &) {
    return PlaceHold();
}

} // namespace varnholt
