#pragma once

#include <thread>

namespace varnholt {

// Loads the system's font configuration (its files parsed, the font caches
// read) on a thread of its own, so that it is done while the toolkit starts
// rather than after: the first text the window measures needs it, and loading
// it takes several milliseconds. The toolkit then finds it loaded. The thread
// is joined when the result goes. It is an empty thread where the toolkit does
// not use fontconfig (Windows), where the program may use only one CPU, and
// when no thread can be had.
//
// To be called after the start's fork of the search: a child forked while
// this thread holds a lock that a fork does not reset (one of fontconfig's)
// would find it held for good.
[[nodiscard]] std::jthread LoadFontsBeside();

} // namespace varnholt
