#pragma once

#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

namespace varnholt {

// What the folder chooser offers besides the home folder it starts in.
struct ChooserHints {
    // Steam libraries and wine prefixes, offered in the chooser's side bar.
    std::vector<std::filesystem::path> places;
    // A game folder that was used before and no longer holds the game, named
    // in the chooser.
    std::optional<std::filesystem::path> gone;
    // False when `gone` did not answer in time (a sleeping network drive, a
    // dead mount), rather than answered without the game.
    bool goneAnswered = true;
};

// Asks the player for the game folder with a folder dialog that starts beside
// the folder that lost the game (else in the home folder) and shows hidden
// folders, until the folder chosen holds the game's executable. Nothing when
// the player cancels.
[[nodiscard]] std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent = nullptr,
                                                                    const ChooserHints &hints = {});

} // namespace varnholt
