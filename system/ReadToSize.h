#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace varnholt {

enum class ReadResult {
    Read,
    // Larger than the limit; not read to its end.
    TooLarge,
    // The reads kept ending before the size the system gave for the file when
    // the read began: a drive that answers short (through FUSE without
    // direct_io the kernel takes a short answer for the end of the file, while
    // the file's size still says otherwise), or a file cut meanwhile, which
    // is a change. Either way what was read is not the file.
    Short,
    // errno says why (on Windows, the C runtime's).
    Failed,
};

// What the player is told of a file whose reads came back Short.
inline constexpr const char *kNotReadWhole =
    "it could not be read whole (its reads ended before the size the drive gives for it)";

// One read of a file at `offset` into `into`: how many bytes came, 0 where the
// system says the file ends, or -1 with errno set. `again` is set on a read
// that goes on where an earlier one ended before the file's size, so that a
// reader can have the system look at the file afresh first.
using ReadPart =
    std::function<std::ptrdiff_t(std::uintmax_t offset, std::span<char> into, bool again)>;

// Reads a file from its start into `bytes` through `readPart`, at most `limit`
// bytes, to its end: it is Read only once it reached at least `size`, what the
// system gave for the file before the first read (a file that grew meanwhile
// is read whole too). An end before that is read on from, and only when the
// reads keep ending there is it Short. A file of more than `limit` bytes is
// TooLarge without being read to its end. `bytes` holds the file only when
// Read, and is empty otherwise.
[[nodiscard]] ReadResult ReadToSize(std::uintmax_t size, std::size_t limit, std::string &bytes,
                                    const ReadPart &readPart);

} // namespace varnholt
