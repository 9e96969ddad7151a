#pragma once

#include <cstddef>

namespace varnholt {

// The processors this program may run on (at least one): on a machine that is
// busy or small, or a program held to some of them, fewer than it has.
[[nodiscard]] std::size_t UsableCores();

} // namespace varnholt
