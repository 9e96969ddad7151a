#pragma once

#include "MenuFormat.h"
#include "MenuLines.h"

#include <string_view>

namespace varnholt {

// The two kinds of line that the reader acts on; it ignores every other line.
// Inline: the reader asks for every line of files of any size.
[[nodiscard]] inline bool IsVoiceManagerMarker(const MenuLine &line) {
    return line.IsWhole() && line.head == menu_format::kVoiceManagerMarker;
}

[[nodiscard]] inline bool IsCommandLine(const MenuLine &line) {
    const std::string_view prefix = menu_format::kCommandLinePrefix;
    return line.length >= prefix.size() && line.head.starts_with(prefix);
}

} // namespace varnholt
