#pragma once

#include <filesystem>

class QWidget;

namespace varnholt {

// Why the menu on disk is not the one the window shows.
enum class MenuOnDisk {
    // It was changed since the window read it.
    Changed,
    // There was none when the window looked, and now there is.
    Appeared,
    // It was removed since the window read it.
    Removed,
    // A folder the player just chose holds one, and the window holds choices.
    AlreadyThere,
};

enum class MenuOnDiskAnswer { Replace, Load, Cancel };

// Asks the player, naming `gameFolder`, whether to replace the menu there with
// the window's choices or to load it into the window. Escape, the close box and
// Enter at first cancel: nothing is changed then.
[[nodiscard]] MenuOnDiskAnswer AskAboutMenuOnDisk(QWidget *parent, MenuOnDisk situation,
                                                  const std::filesystem::path &gameFolder);

} // namespace varnholt
