#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace varnholt {

// A place of the settings that another user owns, and who.
struct ForeignSettings {
    std::filesystem::path place;
    QString owner;
    bool ownerIsRoot = false;
    QString runner; // the user the program runs as
};

// The settings file, when it exists, or else the nearest folder above it that
// does, when another user owns it: a file written there would be left in a
// home that is not the runner's (root after `sudo -E`), and one read from
// there was not written by the runner. Nothing on Windows, whose settings live
// in the user's own registry.
[[nodiscard]] std::optional<ForeignSettings>
ForeignSettingsPlace(const std::filesystem::path &settingsFile);

} // namespace varnholt
