/*
 * Builds the names of a file's numbered copies and reads the number back out of such a name. The
 * two directions must agree: CopyNumberOf accepts only what CopyNameBeside writes for 1 to
 * kMostCopies.
 */
#include "CopyName.h"

#include <string>
#include <string_view>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

using NameView = std::basic_string_view<fs::path::value_type>;

constexpr const char *kSuffix = ".bak";

// The number written in `digits` as CopyNameBeside writes it: without a sign
// or a leading zero, 2 to kMostCopies.
std::optional<int> LaterNumber(NameView digits) {
    // Four digits are enough for kMostCopies and keep the sum below far from overflowing an int.
    if (digits.empty() || digits.size() > 4 || digits.front() == '0') {
        return std::nullopt;
    }
    int number = 0;
    for (const auto digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<int>(digit - '0');
    }
    // 1 is refused because the first copy carries no number: "a.1.bak" is not a copy of "a".
    if (number < 2 || number > kMostCopies) {
        return std::nullopt;
    }
    return number;
}

} // namespace

fs::path CopyNameBeside(const fs::path &target, int number) {
    std::string suffix;
    if (number > 1) {
        suffix.append(".").append(std::to_string(number));
    }
    suffix.append(kSuffix);
    fs::path name = target;
    name += suffix;
    return name;
}

std::optional<int> CopyNumberOf(const fs::path &fileName, const fs::path &targetName) {
    const fs::path::string_type &prefix = targetName.native();
    const fs::path::string_type suffix = fs::path(kSuffix).native();
    const NameView name = fileName.native();
    // The length check keeps prefix and suffix from overlapping: "a.bak" is no copy of a target
    // "a.bak", though it starts and ends rightly.
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    // For target "menu" and name "menu.12.bak" this leaves ".12", hence 12.
    const NameView between =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (between.empty()) {
        return 1;
    }
    if (between.front() != '.') {
        return std::nullopt;
    }
    return LaterNumber(between.substr(1));
}

} // namespace varnholt
