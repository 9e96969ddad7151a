/*
 * Builds the menu's location as relative paths, which mean the working directory unless joined to
 * a game folder.
 */
#include "MenuFormat.h"

namespace varnholt::menu_format {

std::filesystem::path MenuDirectory() {
    return std::filesystem::path("base") / "mp" / "ui";
}

std::filesystem::path MenuFile() {
    return MenuDirectory() / "ingame_radio.menu";
}

} // namespace varnholt::menu_format
