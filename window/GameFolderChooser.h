#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace varnholt {

// Asks the player for the game folder with the standard folder dialog, starting
// in the home folder, until the folder chosen holds the game's executable.
// Nothing when the player cancels.
[[nodiscard]] std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent = nullptr);

// The remembered game folder if it still holds the game, else the player's choice.
[[nodiscard]] std::optional<std::filesystem::path> FindGameFolder();

} // namespace varnholt
