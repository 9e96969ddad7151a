/*
 * Cleans a path by its text alone, without touching the disk, so links are not resolved. The text
 * is brought to one separator, its root is measured and set apart, and the names after it go
 * through a list that works as a stack for "..". Root and remaining names are then joined again.
 */
#include "CleanPath.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using Char = fs::path::value_type;
using Text = fs::path::string_type;
using TextView = std::basic_string_view<Char>;

constexpr bool kWindowsPaths = fs::path::preferred_separator == Char('\\');
constexpr Char kSeparator = '/';
constexpr Char kDot = '.';

bool IsDot(TextView name) {
    return name.size() == 1 && name[0] == kDot;
}

bool IsDotDot(TextView name) {
    return name.size() == 2 && name[0] == kDot && name[1] == kDot;
}

// The root at the front of `text` (its separators already '/'): "/", and on
// Windows also "C:", "C:/" and a server's "//server/", which names below it
// cannot climb out of.
std::size_t RootLength(TextView text) {
    if constexpr (kWindowsPaths) {
        if (text.size() >= 2 && text[0] == kSeparator && text[1] == kSeparator) {
            const std::size_t slash = text.find(kSeparator, 2);
            return slash == TextView::npos ? text.size() : slash + 1;
        }
        if (text.size() >= 2 && text[1] == Char(':')) {
            // "C:games" has a root of 2, so it stays relative to the drive's current folder and
            // gains no separator.
            return text.size() > 2 && text[2] == kSeparator ? 3 : 2;
        }
    }
    return text.starts_with(kSeparator) ? 1 : 0;
}

} // namespace

fs::path CleanPath(const fs::path &path) {
    Text text = path.native();
    if (text.empty()) {
        return {};
    }
    if constexpr (kWindowsPaths) {
        std::ranges::replace(text, Char('\\'), kSeparator);
    }
    // The names are views into `text`, which must stay unchanged until `cleaned` is built.
    const TextView whole(text);
    const std::size_t rootLength = RootLength(whole);
    std::vector<TextView> names;
    for (std::size_t at = rootLength; at < whole.size();) {
        const std::size_t end = std::min(whole.find(kSeparator, at), whole.size());
        const TextView name = whole.substr(at, end - at);
        at = end + 1;
        if (name.empty() || IsDot(name)) {
            continue;
        }
        // A kept ".." is never taken out by the next: "a/../../b" drops "a", keeps the second ".."
        // and gives "../b".
        if (IsDotDot(name) && !names.empty() && !IsDotDot(names.back())) {
            names.pop_back();
        } else {
            names.push_back(name);
        }
    }
    Text cleaned(whole.substr(0, rootLength));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            cleaned += kSeparator;
        }
        cleaned += names[i];
    }
    if (cleaned.empty()) {
        return fs::path(".");
    }
    // Only a root can end in a separator here; of the roots, "/" and "C:/"
    // keep theirs.
    const bool driveRoot = kWindowsPaths && cleaned.size() == 3 && cleaned[1] == Char(':');
    // A server's root loses its separator when no name follows: "//server/" becomes "//server".
    if (cleaned.size() > 1 && cleaned.back() == kSeparator && !driveRoot) {
        cleaned.pop_back();
    }
    return fs::path(std::move(cleaned));
}

} // namespace varnholt
