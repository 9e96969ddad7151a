#pragma once

#include <QString>

namespace varnholt {

// The caption of the window and of every box it opens.
[[nodiscard]] inline QString ApplicationTitle() {
    return QStringLiteral("Varnholt");
}

} // namespace varnholt
