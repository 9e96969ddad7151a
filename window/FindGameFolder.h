#pragma once

#include "GameFolderChooser.h"
#include "GamePlaces.h"
#include "GameSearchApart.h"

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

// The look at the remembered game folder and the search of the places of the
// system the program runs on, begun at once and apart from the program.
[[nodiscard]] GameSearchApart StartFindingGame();

// The remembered game folder if it still holds the game; else the one copy of
// the game the search found, or the one the player takes among several; else
// the player's choice in the folder chooser.
[[nodiscard]] FoundGame FindGameFolder(GameSearchApart search, QWidget *parent = nullptr);

// The same, begun now.
[[nodiscard]] FoundGame FindGameFolder(QWidget *parent = nullptr);

} // namespace varnholt
