#pragma once

#include <string_view>

namespace varnholt {

// A menu this program cannot read back (hand-made, another tool's, or with its
// line ends changed) would be lost for good when replaced: true when `bytes`
// are not empty and hold no line that the reader acts on.
[[nodiscard]] bool IsForeignMenu(std::string_view bytes);

} // namespace varnholt
