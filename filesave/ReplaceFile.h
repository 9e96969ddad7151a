#pragma once

#include "ReplaceFailure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Replaces the file `target` (not a link) with `bytes` so that it ends up
// either complete or byte for byte as it was. The new text goes to a temporary
// file beside it, which gets the old file's owner, group and mode, is flushed
// to disk and only then takes the old file's place; the folder is flushed
// after that, so success means the new file would survive a power cut. Where
// the folder refuses new files but the file itself may be written, the file is
// overwritten in place instead (see SaveInPlace). A target without any write
// permission bit is left alone. On failure, returns the reason in the
// operating system's words where it has them.
[[nodiscard]] std::optional<ReplaceFailure> ReplaceFile(const std::filesystem::path &target,
                                                        std::string_view bytes);

// Why ReplaceFile would refuse `target` before it writes anything: a folder or
// something other than a regular file in its place, a read-only file, or one
// this process may not write. Nothing when it may go ahead.
[[nodiscard]] std::optional<std::string> WhyNotReplaceable(const std::filesystem::path &target);

} // namespace varnholt
