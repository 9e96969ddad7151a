#pragma once

#include "ReplaceFailure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Windows: replaces the file `target` with `bytes` so that it ends up either
// complete or byte for byte as it was. The new text goes to a temporary file
// beside it, which is flushed to disk and only then takes the old file's place
// with a rename written through. A read-only target is left alone. On failure,
// returns the reason in the operating system's words where it has them.
// `lastLook`, when given, is asked once the new file is flushed, just before
// it takes the old one's place: false stops the replace, and nothing changes.
[[nodiscard]] std::optional<ReplaceFailure>
ReplaceWithNewFile(const std::filesystem::path &target, std::string_view bytes,
                   const std::function<bool()> &lastLook = {});

// Why ReplaceWithNewFile would refuse `target` before it writes anything: a
// folder or something other than a regular file in its place, a read-only
// file, or one this process may not write. Nothing when it may go ahead.
[[nodiscard]] std::optional<Failure> WhyNotReplaceable(const std::filesystem::path &target);

} // namespace varnholt
