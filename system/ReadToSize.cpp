#include "ReadToSize.h"

#include <algorithm>

namespace varnholt {

namespace {

constexpr std::size_t kPart = 64 * 1024;

// Reads on after an early end that bring nothing more before the file counts
// as Short: a drive that answered short once mostly answers in full when
// asked again, and one that keeps answering nothing is taken at its word.
constexpr int kReadsOnAfterAnEarlyEnd = 8;

} // namespace

ReadResult ReadToSize(std::uintmax_t size, std::size_t limit, std::string &bytes,
                      const ReadPart &readPart) {
    bytes.clear();
    if (size > limit) {
        return ReadResult::TooLarge;
    }
    int readsOn = 0;
    const auto ended = [&bytes](ReadResult result) {
        bytes.clear();
        return result;
    };
    for (;;) {
        const std::size_t held = bytes.size();
        // One byte past the limit tells a file too large.
        const std::size_t room = limit - held;
        const std::size_t part = room < kPart ? room + 1 : kPart;
        bytes.resize(held + part);
        const std::ptrdiff_t count =
            readPart(held, std::span<char>(bytes.data() + held, part), readsOn > 0);
        if (count < 0) {
            return ended(ReadResult::Failed);
        }
        bytes.resize(held + static_cast<std::size_t>(count));
        if (bytes.size() > limit) {
            return ended(ReadResult::TooLarge);
        }
        if (count > 0) {
            readsOn = 0;
            continue;
        }
        if (held >= size) {
            return ReadResult::Read;
        }
        if (readsOn == kReadsOnAfterAnEarlyEnd) {
            return ended(ReadResult::Short);
        }
        ++readsOn;
    }
}

} // namespace varnholt
