#pragma once

#include <QSize>

namespace varnholt {

// Room kept around the window for the frame a window manager or Windows
// draws (title bar and borders, in the toolkit's pixels at any scaling).
inline constexpr QSize kFrameAllowance{16, 40};

// The factor, at most 1, by which a window of `design` size (with its frame)
// fits into `available`, its proportions kept.
[[nodiscard]] double FittingScale(QSize design, QSize available);

// The window's property that holds the factor it is fitted at, for a style to
// scale what it draws at a fixed size of its own (a check box's indicator)
// along with the texts beside it.
inline constexpr const char *kFittingScaleProperty = "varnholtFittingScale";

} // namespace varnholt
