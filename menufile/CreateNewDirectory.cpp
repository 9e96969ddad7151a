/*
 * Walks a path from separator to separator and makes the folder named by each longer prefix, so
 * that a parent is attempted before its children.
 */
#include "CreateNewDirectory.h"

#include <system_error>

namespace varnholt {

void CreateNewDirectory(std::filesystem::path::string_type &DirName,
                        const MakeOneFolder &makeLevel) {
    using String = std::filesystem::path::string_type;
    constexpr auto separator = std::filesystem::path::preferred_separator;

    if (DirName.empty() || DirName.back() != separator) {
        DirName.push_back(separator);
    }
    const String::size_type length = DirName.size();

    // Positions count from 1, as in "the first separator at or after position 4".
    String::size_type start = 4;
    do {
        // `start` and `pos` count from 1 while find counts from 0. With "C:\a\b\", the first pass
        // finds position 5 and makes "C:\a", the second finds 7 and makes "C:\a\b", and `start`
        // becomes 8, past the length of 7. A name as short as "a/" finds nothing at first, which
        // sets `start` to 1, and the second pass makes "a".
        const String::size_type found = DirName.find(separator, start - 1);
        const String::size_type pos = found == String::npos ? 0 : found + 1;
        if (pos > 1) {
            const std::filesystem::path level = DirName.substr(0, pos - 1);
            if (makeLevel) {
                makeLevel(level);
            } else {
                std::error_code ignored;
                std::filesystem::create_directory(level, ignored);
            }
        }
        start = pos + 1;
    } while (start < length);
}

} // namespace varnholt
