#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnholt {

// One line of a menu file. Only its first MenuLineSplitter::kKeptLength bytes
// are kept; `length` is the whole line's.
struct MenuLine {
    std::string_view head;
    std::size_t length;

    [[nodiscard]] bool IsWhole() const { return head.size() == length; }
};

// Splits single-byte text into lines, fed in chunks of any size. A line ends at
// CR LF, at a CR not followed by LF, or at the end of the text; a lone LF is an
// ordinary character. Memory stays flat however long a line is.
class MenuLineSplitter {
public:
    // Far longer than any line the reader has to recognise.
    static constexpr std::size_t kKeptLength = 1024;

    template <typename OnLine> void Feed(std::string_view chunk, OnLine &&onLine);
    // Ends the text: a last line without a line end still counts.
    template <typename OnLine> void Finish(OnLine &&onLine);

private:
    void Append(std::string_view text);
    template <typename OnLine> void EndLine(OnLine &onLine);

    std::string m_head;
    std::size_t m_length = 0;
    bool m_afterCr = false;
};

template <typename OnLine> void MenuLineSplitter::Feed(std::string_view chunk, OnLine &&onLine) {
    std::size_t next = 0;
    if (m_afterCr && !chunk.empty()) {
        m_afterCr = false;
        if (chunk.front() == '\n') {
            next = 1;
        }
    }
    while (next < chunk.size()) {
        const std::size_t cr = chunk.find('\r', next);
        if (cr == std::string_view::npos) {
            Append(chunk.substr(next));
            return;
        }
        Append(chunk.substr(next, cr - next));
        EndLine(onLine);
        next = cr + 1;
        if (next == chunk.size()) {
            m_afterCr = true;
        } else if (chunk[next] == '\n') {
            ++next;
        }
    }
}

template <typename OnLine> void MenuLineSplitter::Finish(OnLine &&onLine) {
    m_afterCr = false;
    if (m_length > 0) {
        EndLine(onLine);
    }
}

template <typename OnLine> void MenuLineSplitter::EndLine(OnLine &onLine) {
    onLine(MenuLine{m_head, m_length});
    m_head.clear();
    m_length = 0;
}

} // namespace varnholt
