#include "DisplayProbe.h"

namespace varnholt {

DisplayProbe ProbeDisplay(const DisplayChoice &, std::chrono::milliseconds) {
    // Windows always has its own window system.
    DisplayProbe probe;
    probe.usable = true;
    return probe;
}

} // namespace varnholt
