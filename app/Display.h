#pragma once

namespace varnholt {

// What the program says, on one line, instead of Qt's abort without a display.
inline constexpr const char *kNoDisplayMessage =
    "Varnholt needs a desktop session: no display found (DISPLAY and WAYLAND_DISPLAY are not "
    "set).";

// False when no window could be shown: on X11 and Wayland systems, no display
// in the environment and no platform plugin chosen (with QT_QPA_PLATFORM or
// -platform, which may need no display at all, as "offscreen" does).
[[nodiscard]] bool DisplayAvailable(bool platformChosen);

} // namespace varnholt
