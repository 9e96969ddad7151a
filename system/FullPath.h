#pragma once

#include <filesystem>
#include <system_error>

namespace varnholt {

// `path` made absolute against the working directory (the empty path: the
// working directory itself), "." and ".." worked out by name and a trailing
// separator dropped. On Windows it is what GetFullPathNameW makes of it, which
// keeps the root of a share (\\server\share) and of the \\?\ forms, where
// std::filesystem::absolute and lexically_normal of libstdc++ drop a share's
// leading separators and land on the current drive. Sets `error` when the
// system cannot say.
[[nodiscard]] std::filesystem::path FullPath(const std::filesystem::path &path,
                                             std::error_code &error);

// Whether `path` names the same place wherever the program runs: on Windows a
// drive with its root folder (C:\...), a share (\\server\share\...) or either
// in the \\?\ form, which std::filesystem::path::is_absolute of libstdc++ does
// not count for a share.
[[nodiscard]] bool IsFullPath(const std::filesystem::path &path);

} // namespace varnholt
