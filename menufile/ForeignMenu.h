#pragma once

#include <string_view>

namespace varnholt {

// A menu that this program would not write back byte for byte from what the
// reader finds in it, with the panel or without it: hand-made, another tool's,
// edited by hand, or with its line ends changed. Replacing it would lose what
// the reader did not follow, so a copy is kept first. True when `bytes` are
// not empty and not such a menu of this program's.
[[nodiscard]] bool IsForeignMenu(std::string_view bytes);

} // namespace varnholt
