// A read of a file that ends before the size the system gave for it is not
// the end of the file: it is read on from, and only reads that keep ending
// there make it Short, never a shorter file taken for the whole one. The
// reads here are scripted, as a drive answers them.
#include "ReadToSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace varnholt {
namespace {

// How one read is answered: everything asked for up to the file's end, half
// of that, nothing (an end), or a failure.
enum class Answer { Whole, Half, End, Fail };

// A file holding `content`, whose reads answer as `script` says, one answer
// each, and in full once it has run out.
class ScriptedFile {
public:
    ScriptedFile(std::string content, std::vector<Answer> script)
        : m_content(std::move(content))
        , m_script(std::move(script)) {}

    std::ptrdiff_t operator()(std::uintmax_t offset, std::span<char> into, bool again) {
        m_again.push_back(again);
        m_asked.push_back(into.size());
        const Answer answer = m_reads < m_script.size() ? m_script[m_reads] : Answer::Whole;
        ++m_reads;
        const std::size_t left =
            offset < m_content.size() ? m_content.size() - static_cast<std::size_t>(offset) : 0;
        std::size_t count = std::min(left, into.size());
        switch (answer) {
        case Answer::Whole:
            break;
        case Answer::Half:
            count /= 2;
            break;
        case Answer::End:
            count = 0;
            break;
        case Answer::Fail:
            errno = EIO;
            return -1;
        }
        std::memcpy(into.data(), m_content.data() + offset, count);
        return static_cast<std::ptrdiff_t>(count);
    }

    // Whether each read went on after an early end, in order.
    [[nodiscard]] const std::vector<bool> &Again() const { return m_again; }
    // How many bytes each read asked for, in order.
    [[nodiscard]] const std::vector<std::size_t> &Asked() const { return m_asked; }

private:
    std::string m_content;
    std::vector<Answer> m_script;
    std::size_t m_reads = 0;
    std::vector<bool> m_again;
    std::vector<std::size_t> m_asked;
};

std::vector<Answer> Repeated(Answer answer, std::size_t times, std::vector<Answer> before = {},
                             const std::vector<Answer> &after = {}) {
    before.insert(before.end(), times, answer);
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

const std::string kSixteen = "0123456789abcdef";

TEST(ReadToSize, ReadsOnAfterAnEarlyEndAndIsShortOnlyWhenTheReadsKeepEndingThere) {
    const struct Case {
        const char *name;
        std::string content;
        std::uintmax_t size; // as the system gave it before the first read
        std::vector<Answer> script;
        ReadResult result;
    } cases[] = {
        {"whole_at_once", kSixteen, 16, {}, ReadResult::Read},
        {"empty", "", 0, {}, ReadResult::Read},
        // A read that gives less than asked before the end is no end.
        {"in_halves", kSixteen, 16, {Answer::Half, Answer::Half, Answer::Half}, ReadResult::Read},
        // As through FUSE without direct_io: half, then the kernel's end.
        {"half_then_end_then_the_rest",
         kSixteen,
         16,
         {Answer::Half, Answer::End},
         ReadResult::Read},
        {"the_eighth_read_on_still_counts", kSixteen, 16, Repeated(Answer::End, 8, {Answer::Half}),
         ReadResult::Read},
        {"ending_early_nine_times_is_short", kSixteen, 16, Repeated(Answer::End, 9, {Answer::Half}),
         ReadResult::Short},
        {"every_read_short", kSixteen, 16, Repeated(Answer::Half, 100), ReadResult::Short},
        // Each byte more starts the count of reads on afresh.
        {"bytes_between_early_ends", kSixteen, 16,
         Repeated(Answer::End, 8, Repeated(Answer::End, 8, {Answer::Half}, {Answer::Half})),
         ReadResult::Read},
        {"ending_before_the_size_from_the_start", kSixteen, 16, Repeated(Answer::End, 100),
         ReadResult::Short},
        // Cut by another program while it was read: a change, never the file.
        {"cut_meanwhile", "0123456789", 16, {}, ReadResult::Short},
        {"grown_meanwhile", kSixteen, 10, {}, ReadResult::Read},
        {"failed", kSixteen, 16, {Answer::Fail}, ReadResult::Failed},
        {"failed_after_part", kSixteen, 16, {Answer::Half, Answer::Fail}, ReadResult::Failed},
        {"failed_reading_on",
         kSixteen,
         16,
         {Answer::Half, Answer::End, Answer::Fail},
         ReadResult::Failed},
    };
    for (const Case &file : cases) {
        SCOPED_TRACE(file.name);
        ScriptedFile scripted(file.content, file.script);
        std::string bytes = "left from before";
        EXPECT_EQ(ReadToSize(file.size, 1024, bytes, std::ref(scripted)), file.result);
        EXPECT_EQ(bytes, file.result == ReadResult::Read ? file.content : "");
    }
}

// Only the read right after an early end is told it goes on from one, so that
// the reader has the system look at the file afresh then, and only then.
TEST(ReadToSize, SaysWhichReadsGoOnAfterAnEarlyEnd) {
    ScriptedFile scripted(kSixteen, {Answer::Half, Answer::End, Answer::End, Answer::Half});
    std::string bytes;
    ASSERT_EQ(ReadToSize(16, 1024, bytes, std::ref(scripted)), ReadResult::Read);
    const std::vector<bool> again{false, false, true, true, false, false};
    EXPECT_EQ(scripted.Again(), again);
}

TEST(ReadToSize, AFileLargerThanTheLimitIsNotReadToItsEnd) {
    const struct Case {
        const char *name;
        std::string content;
        std::uintmax_t size;
        std::size_t limit;
        ReadResult result;
        std::size_t reads;
    } cases[] = {
        {"size_over_the_limit", kSixteen, 16, 15, ReadResult::TooLarge, 0},
        {"grown_over_the_limit", kSixteen, 8, 15, ReadResult::TooLarge, 1},
        {"exactly_the_limit", kSixteen, 16, 16, ReadResult::Read, 2},
        {"empty_with_no_room", "", 0, 0, ReadResult::Read, 1},
    };
    for (const Case &file : cases) {
        SCOPED_TRACE(file.name);
        ScriptedFile scripted(file.content, {});
        std::string bytes;
        EXPECT_EQ(ReadToSize(file.size, file.limit, bytes, std::ref(scripted)), file.result);
        EXPECT_EQ(scripted.Asked().size(), file.reads);
        for (const std::size_t asked : scripted.Asked()) {
            EXPECT_LE(asked, file.limit + 1);
        }
        EXPECT_EQ(bytes, file.result == ReadResult::Read ? file.content : "");
    }
}

} // namespace
} // namespace varnholt
