/*
 * Gathers a line that arrives in pieces, keeping its beginning and counting its full length.
 */
#include "MenuLines.h"

#include <algorithm>

namespace varnholt {

void MenuLineSplitter::Append(std::string_view text) {
    // With 1000 bytes kept and 100 more arriving, 24 are copied and the length becomes 1100.
    const std::size_t room = kKeptLength - m_head.size();
    m_head.append(text.substr(0, std::min(room, text.size())));
    m_length += text.size();
}

} // namespace varnholt
