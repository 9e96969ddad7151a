#pragma once

#include <filesystem>

namespace varnholt {

// What a path the player chose turns out to be.
enum class ChosenPlace { Folder, File, Missing, NotAnswering };

// Looked at away from the window and given up after kChosenPathLook
// (Waits.h), so that a path on a share that has stopped answering freezes
// nothing.
[[nodiscard]] ChosenPlace LookAtChosen(const std::filesystem::path &path);

} // namespace varnholt
