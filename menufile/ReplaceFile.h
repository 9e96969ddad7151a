#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Replaces the file `target` with `bytes` so that it ends up either complete or
// byte for byte as it was. The new text goes to a temporary file beside it,
// which takes the old file's place only once fully written and closed. A target
// without any write permission bit is left alone. On failure, returns the
// reason in the operating system's words where it has them.
[[nodiscard]] std::optional<std::string> ReplaceFile(const std::filesystem::path &target,
                                                     std::string_view bytes);

} // namespace varnholt
