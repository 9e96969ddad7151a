#pragma once

#include "MenuChoices.h"

#include <filesystem>
#include <string>

namespace varnholt {

struct SaveOutcome {
    enum class Result { Saved, NotGameFolder, Failed };

    Result result;
    // What the player is told, in every case.
    std::string message;
};

// The save behind OK: checks for the game's folder, creates base/mp/ui and
// replaces ingame_radio.menu with the menu for `choices`. `gameFolder` defaults
// to the working directory.
[[nodiscard]] SaveOutcome WriteRadioMenu(const MenuChoices &choices,
                                         const std::filesystem::path &gameFolder = {});

} // namespace varnholt
