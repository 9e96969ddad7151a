#pragma once

#include <QString>

#include <filesystem>

namespace varnholt {

// "SoF2MP.exe", as the game folder test looks for it.
[[nodiscard]] QString GameExecutableName();

// A folder as the player reads it: absolute, in the platform's separators.
[[nodiscard]] QString ShownFolder(const std::filesystem::path &folder);

// "The game folder ... no longer holds SoF2MP.exe"
[[nodiscard]] QString NoLongerHoldsGame(const std::filesystem::path &folder);

// "The game folder ... does not answer ..."
[[nodiscard]] QString DoesNotAnswer(const std::filesystem::path &folder);

} // namespace varnholt
