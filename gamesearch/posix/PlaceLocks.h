#pragma once

#include "posix/Descriptor.h"

#include <filesystem>
#include <string>

namespace varnholt {

// The folder of the places' locks: varnholt in $XDG_RUNTIME_DIR where that is
// the user's own (it goes with the session), else the state folder; made when
// missing, and only taken when it is the user's own, private (0700) and no
// link, so that no one else can hold a lock in it. Not open when there is none.
[[nodiscard]] Descriptor OpenPlaceLockFolder();

// The name of `place`'s lock in that folder, the same for each spelling of one
// path.
[[nodiscard]] std::string PlaceLockName(const std::filesystem::path &place);

} // namespace varnholt
