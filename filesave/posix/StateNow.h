#pragma once

#include "FileState.h"

#include <cstddef>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace varnholt {

// What `name` in `folder` leads to at this moment, looked at afresh: another
// program that takes no lock may have written the file, or put another in its
// place, since it was opened. No file: an empty state; something that is not
// a regular file, or whose bytes (at most `largest`) cannot be read: its
// identity without bytes, which matches no state that was read. Nothing when
// its reads keep ending before its size: part of a file tells neither that it
// changed nor that it did not, and the caller must say so (kNotReadWhole).
[[nodiscard]] std::optional<FileState> StateNow(int folder, const std::string &name,
                                                std::size_t largest);

// The same, read through `held`, a descriptor this save holds of the file with
// status `heldStatus`, when the name still leads to that file: one look-up
// and the reads, where opening it anew would take three calls more.
[[nodiscard]] std::optional<FileState> StateNow(int folder, const std::string &name, int held,
                                                const struct stat &heldStatus, std::size_t largest);

} // namespace varnholt
