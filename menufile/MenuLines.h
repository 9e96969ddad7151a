#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Calls onCr(position) for every CR in text at or after `from`, in order.
template <typename OnCr> void ForEachCr(std::string_view text, std::size_t from, OnCr &&onCr) {
    std::size_t at = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: lines are short, so a library search per line
    // would cost more than the search itself.
    const __m128i cr = _mm_set1_epi8('\r');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + at));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        while (mask != 0) {
            onCr(at + static_cast<std::size_t>(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        if (text[at] == '\r') {
            onCr(at);
        }
    }
}

template <typename OnLine> void MenuLineSplitter::Feed(std::string_view chunk, OnLine &&onLine) {
    if (chunk.empty()) {
        return;
    }
    std::size_t next = 0;
    if (m_afterCr) {
        m_afterCr = false;
        if (chunk.front() == '\n') {
            next = 1;
        }
    }
    ForEachCr(chunk, next, [&](std::size_t cr) {
        const std::string_view line = chunk.substr(next, cr - next);
        if (m_length == 0) {
            // The whole line lies in this chunk: no copy needed.
            onLine(MenuLine{line.substr(0, kKeptLength), line.size()});
        } else {
            Append(line);
            EndLine(onLine);
        }
        next = cr + 1;
        if (next < chunk.size() && chunk[next] == '\n') {
            ++next;
        }
    });
    m_afterCr = next == chunk.size() && chunk.back() == '\r';
    Append(chunk.substr(next));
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
