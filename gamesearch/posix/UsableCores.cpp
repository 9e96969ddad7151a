/*
 * Counts the processors in the calling thread's affinity mask.
 */
#include "UsableCores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace varnholt {

std::size_t UsableCores() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&usable)));
    }
    // Reached when the kernel's mask outgrows cpu_set_t; hardware_concurrency may itself answer 0.
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace varnholt
