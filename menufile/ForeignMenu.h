#pragma once

#include <string_view>

namespace varnholt {

// A menu that this program would not write back byte for byte from what the
// reader finds in it, with the panel or without it: hand-made, another tool's,
// edited by hand, or with its line ends changed. Replacing it would lose what
// the reader did not follow, so a copy is kept first. True when `bytes` are
// not empty and not such a menu of this program's.
[[nodiscard]] bool IsForeignMenu(std::string_view bytes);

// A file that a save killed midway left under a temporary name that may hold
// another program's work: foreign, and not the start of a menu this program
// writes cut short at a page. A save killed while it writes its new menu
// leaves such a start, and the kernel stops a write only between pages; what
// another program left there (the menu as it was, with its edit) is neither.
[[nodiscard]] bool IsForeignLeftover(std::string_view bytes);

} // namespace varnholt
