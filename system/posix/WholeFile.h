#pragma once

#include "ReadToSize.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Reads the open file `descriptor` from its start into `bytes`, at most
// `limit` bytes, to the size it has by fstat() before the first read, as
// ReadToSize says: a larger file gives TooLarge without being read to its end,
// reads that keep ending before that size give Short. Failed leaves the reason
// in errno.
[[nodiscard]] ReadResult ReadWhole(int descriptor, std::size_t limit, std::string &bytes);

// The same, for a file whose size its caller has just asked for (`size`).
[[nodiscard]] ReadResult ReadWholeOfSize(int descriptor, std::uintmax_t size, std::size_t limit,
                                         std::string &bytes);

// Writes all of `bytes` at `offset`. On failure, returns the reason.
[[nodiscard]] std::optional<std::string> WriteAllAt(int descriptor, std::size_t offset,
                                                    std::string_view bytes);

} // namespace varnholt
