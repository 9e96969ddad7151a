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

// Fed a menu text in chunks, tells whether any of its lines is one that the
// reader acts on. A menu without one was not written by this program.
class RecognisedLineFinder {
public:
    void Feed(std::string_view chunk);
    // True as soon as such a line has gone by: the rest need not be read.
    [[nodiscard]] bool Found() const { return m_found; }
    // Ends the text, whose last line may lack a line end, and tells.
    [[nodiscard]] bool Finish();

private:
    void operator()(const MenuLine &line);

    MenuLineSplitter m_lines;
    bool m_found = false;
};

} // namespace varnholt
