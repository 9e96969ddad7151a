#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// Reads the whole file at `path` into `bytes`. On failure, returns the reason
// in the operating system's words.
[[nodiscard]] std::optional<std::string> ReadFileBytes(const std::filesystem::path &path,
                                                       std::string &bytes);

} // namespace varnholt
