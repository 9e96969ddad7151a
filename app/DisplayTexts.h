#pragma once

#include "DisplayProbe.h"

#include <QString>

#include <optional>

namespace varnholt {

// What the program says, on one line, instead of Qt's abort without a display.
inline constexpr const char *kNoDisplayMessage =
    "Varnholt needs a desktop session: no display found (DISPLAY and WAYLAND_DISPLAY are not "
    "set).";

// Nothing when the window can be shown; otherwise the one line to print,
// naming each display that was tried and why it could not be used.
[[nodiscard]] std::optional<QString> DisplayProblem(const DisplayProbe &probe);

// The line for a failure Qt itself reports while it brings up its platform,
// from Qt's own words.
[[nodiscard]] QString WindowSystemFailure(const QString &qtWords);

} // namespace varnholt
