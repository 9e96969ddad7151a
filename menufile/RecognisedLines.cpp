/*
 * Tells whether a text fed in chunks holds a line the reader acts on. Finish must follow the last
 * Feed, since it can still deliver a line.
 */
#include "RecognisedLines.h"

namespace varnholt {

void RecognisedLineFinder::Feed(std::string_view chunk) {
    m_lines.Feed(chunk, [this](const MenuLine &line) { (*this)(line); });
}

bool RecognisedLineFinder::Finish() {
    m_lines.Finish([this](const MenuLine &line) { (*this)(line); });
    return m_found;
}

void RecognisedLineFinder::operator()(const MenuLine &line) {
    m_found = m_found || IsVoiceManagerMarker(line) || IsCommandLine(line);
}

} // namespace varnholt
