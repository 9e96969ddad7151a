#pragma once

#include "MenuChoices.h"

#include <string>

namespace varnholt {

// The complete text of ingame_radio.menu for `choices`, as the bytes to write.
[[nodiscard]] std::string RenderRadioMenu(const MenuChoices &choices);

} // namespace varnholt
