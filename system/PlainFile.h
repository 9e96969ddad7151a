#pragma once

#include <filesystem>

namespace varnholt {

// True for an existing regular file that the platform does not mark hidden or
// system. Anything that prevents finding it counts as absent.
[[nodiscard]] bool IsPlainFile(const std::filesystem::path &path);

} // namespace varnholt
