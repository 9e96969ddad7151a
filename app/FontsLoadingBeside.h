#pragma once

#include <filesystem>
#include <thread>

namespace varnholt {

// Loads the system's font configuration (its files parsed, the font caches
// read) on a thread of its own, so that it is done while the toolkit starts
// rather than after: the first text the window measures needs it, and loading
// it takes several milliseconds. The toolkit then finds it loaded. Where the
// system has no Liberation Sans, the face the window is laid out for, the
// copies in `programFolder`'s fonts/ (which the portable folder brings) are
// added to it, so that the captions fit on every desktop. The thread is to be
// joined before the window is made, so that the toolkit sees those. Where the
// program may use only one CPU, or no thread can be had, the work is done
// before this returns, and the thread is empty; it is empty too where the
// toolkit does not use fontconfig (Windows).
//
// To be called after the start's fork of the search: a child forked while
// this thread holds a lock that a fork does not reset (one of fontconfig's)
// would find it held for good.
[[nodiscard]] std::jthread LoadFontsBeside(const std::filesystem::path &programFolder);

} // namespace varnholt
