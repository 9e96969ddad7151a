#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnholt {

// POSIX: the names in the open folder `folder`, "." and ".." among them.
// Nothing, with errno set, when they cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> NamesIn(int folder);

} // namespace varnholt
