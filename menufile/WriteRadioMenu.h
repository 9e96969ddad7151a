#pragma once

#include "FailureCode.h"
#include "FileState.h"
#include "MenuChoices.h"

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

struct SaveOutcome {
    enum class Result {
        Saved,
        NotGameFolder,
        Failed,
        // The menu file was not what the save was told to expect: nothing was
        // written, and `menu` is what is there now.
        MenuChanged,
        // The new menu was written, but another program changed the file
        // while it was being saved: what that program wrote was kept, and
        // `menu` is unset, so that the next save asks before replacing it.
        ChangedWhileSaving,
    };

    Result result;
    // What the player is told, in every case.
    std::string message;
    // Saved, or Failed after the save had changed the file: the menu file as
    // this save left it. MenuChanged: as it was found.
    std::optional<FileState> menu;
};

// The refusal of a folder that does not hold the game, as the player is told it.
[[nodiscard]] std::string NotGameFolderMessage(const std::filesystem::path &gameFolder);

// Why the menu could not be saved, as the player is told it: the file layer's
// `reason`, and for a menu in use (`code`) what to do once it is free: press
// OK again, which tries the same save.
[[nodiscard]] std::string SaveFailureReason(FailureCode code, const std::string &reason);

// The save behind OK: checks for the game's folder, creates base/mp/ui and
// replaces ingame_radio.menu with the menu for `choices`. `gameFolder` defaults
// to the working directory. With `expected` (the menu file as the choices were
// read from it, or as a player agreed to replace it), the menu is replaced
// only while it is still exactly that.
[[nodiscard]] SaveOutcome WriteRadioMenu(const MenuChoices &choices,
                                         const std::filesystem::path &gameFolder = {},
                                         const std::optional<FileState> &expected = {});

} // namespace varnholt
