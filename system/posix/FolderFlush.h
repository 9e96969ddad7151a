#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// Flushes the entries of `folder` to disk, so that a file just renamed or
// linked into it survives a power cut. A file system that cannot flush a
// folder (EINVAL) counts as done. The reason when it fails.
[[nodiscard]] std::optional<std::string> FlushFolder(int folder);

// The same through `folder` itself, open for reading (not only as a path).
[[nodiscard]] std::optional<std::string> FlushReadableFolder(int folder);

// The same for the folder at `path` (empty: the working directory).
[[nodiscard]] std::optional<std::string> FlushFolderAt(const std::filesystem::path &path);

} // namespace varnholt
