/*
 * Picks the tighter of the width and height ratios as the scale.
 */
#include "WindowFit.h"

#include <algorithm>

namespace varnholt {

double FittingScale(QSize design, QSize available) {
    if (design.isEmpty() || available.isEmpty()) {
        return 1.0;
    }
    const double across =
        double(available.width() - kFrameAllowance.width()) / double(design.width());
    const double down =
        double(available.height() - kFrameAllowance.height()) / double(design.height());
    // A 1000x800 design in 816x640 gives min(800/1000, 600/800) = 0.75; the lower bound keeps the
    // scale positive.
    return std::clamp(std::min(across, down), 0.1, 1.0);
}

} // namespace varnholt
