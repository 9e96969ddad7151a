#pragma once

#include "FileState.h"

#include <cstdio>
#include <optional>

namespace varnholt {

// Windows: which file `file` is open on, by its volume and file index.
[[nodiscard]] std::optional<FileState::Identity> IdentityOf(std::FILE *file);

} // namespace varnholt
