#pragma once

#include "GameFolderChooser.h"
#include "GamePlaces.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace varnholt {

// Where a start that is to find the game works.
struct FoundGame {
    // None when the player chose none.
    std::optional<std::filesystem::path> folder;
    // The places the search saw, to offer when the folder has to be asked for later.
    ChooserHints hints;
};

// The remembered game folder if it still holds the game; else the one copy of
// the game found in `places`, or the one the player takes among several;
// else the player's choice in the folder chooser.
[[nodiscard]] FoundGame FindGameFolder(const GamePlaces &places, QWidget *parent = nullptr);

// The same in the places of the system the program runs on.
[[nodiscard]] FoundGame FindGameFolder(QWidget *parent = nullptr);

} // namespace varnholt
