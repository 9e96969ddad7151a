#include "FontsLoadingBeside.h"

#include <fontconfig/fontconfig.h>

#include <sched.h>

#include <system_error>

namespace varnholt {

namespace {

// Held to one CPU, a thread beside could only take the toolkit's own time.
bool MoreThanOneCpu() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
}

} // namespace

std::jthread LoadFontsBeside() {
    if (!MoreThanOneCpu()) {
        return {};
    }
    try {
        // The configuration fontconfig keeps for the whole process, which the
        // toolkit asks for. Safe across threads: a caller meanwhile loads one
        // too, and one of the two is kept.
        return std::jthread([] { (void)FcInit(); });
    } catch (const std::system_error &) {
        return {}; // no thread to be had: the toolkit loads it when it needs it
    }
}

} // namespace varnholt
