/*
 * Counts the set bits of the process's affinity mask: 0b1011 gives 3.
 */
#include "UsableCores.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include <windows.h>

namespace varnholt {

std::size_t UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // A process with threads in several processor groups can get a mask of 0.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return static_cast<std::size_t>(std::popcount(static_cast<std::uintptr_t>(process)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace varnholt
