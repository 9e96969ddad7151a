#pragma once

#include <filesystem>

namespace varnholt {

// The name of the account the program runs as, as icacls takes it; empty when
// Windows cannot say.
[[nodiscard]] std::filesystem::path AccountName();

} // namespace varnholt
