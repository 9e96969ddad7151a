#pragma once

#include "FailureCode.h"
#include "FileState.h"
#include "MenuChoices.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

struct LoadedMenu {
    // The catalogue and the ten positions found; `transparent` is not read back
    // and keeps its default.
    MenuChoices choices;
    // What the player must be told about the menu file: that it exists but
    // could not be read (`choices` are then the defaults, as for a missing
    // file), or that an interrupted save had damaged it and the menu before
    // that save was put back.
    std::optional<std::string> problem;
    // The menu file as it was read: what a save must still find there to
    // replace it without asking.
    FileState file;
};

// The choices held by the menu text `bytes`, which may be anything at all.
[[nodiscard]] MenuChoices ParseRadioMenu(std::string_view bytes);

// Why the menu could not be read, as the player is told it: the file layer's
// `reason`, or for a menu in use (`code`) the advice to start again once it is
// free, since a save right after this read would write empty lists over it.
[[nodiscard]] std::string ReadFailureReason(FailureCode code, const std::string &reason);

// Reads base/mp/ui/ingame_radio.menu below `gameFolder` (by default the working
// directory). A missing file gives the defaults without a problem.
[[nodiscard]] LoadedMenu ReadRadioMenu(const std::filesystem::path &gameFolder = {});

} // namespace varnholt
