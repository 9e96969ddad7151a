#pragma once

#include <QSize>

namespace varnholt {

// Room kept around the window for the frame a window manager or Windows
// draws (title bar and borders, in the toolkit's pixels at any scaling).
inline constexpr QSize kFrameAllowance{16, 40};

// The factor, at most 1, by which a window of `design` size (with its frame)
// fits into `available`, its proportions kept.
[[nodiscard]] double FittingScale(QSize design, QSize available);

} // namespace varnholt
