#pragma once

#include "ReadToSize.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace varnholt {

// Reads `file`, just opened and at its start, into `bytes`, at most `limit`
// bytes, to the size its handle gives before the first read, as ReadToSize
// says. Failed leaves the reason in errno.
[[nodiscard]] ReadResult ReadWhole(std::FILE *file, std::size_t limit, std::string &bytes);

} // namespace varnholt
