#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// Writes the folder's entries to disk, so that a file just renamed into it
// survives a power cut under its new name. File systems that cannot flush a
// folder say so and count as done. On failure, returns the reason in the
// operating system's words.
[[nodiscard]] std::optional<std::string> FlushFolder(const std::filesystem::path &folder);

} // namespace varnholt
