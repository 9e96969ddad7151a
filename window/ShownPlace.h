#pragma once

#include <QString>

namespace varnholt {

// How the game folder chooser's side bar names a place: its full path, with
// the home folder as ~ on Linux.
[[nodiscard]] QString ShownPlace(const QString &folder);

} // namespace varnholt
