/*
 * Names temporary files that stand beside a target, tells such names from others, and searches for
 * a free one. Building and recognising share the same infix and suffix, so a change to either
 * reaches both. The search creates nothing itself: its callback does, and the callback's answer
 * decides whether to go on.
 */
#include "TemporaryName.h"

#include "CopyName.h"

#include <algorithm>
#include <random>
#include <string>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr const char *kInfix = ".varnholt-";
constexpr const char *kSuffix = ".tmp";
constexpr int kTries = 100;

} // namespace

fs::path CopysTemporaryTarget(const fs::path &target) {
    return CopyNameBeside(target, 1);
}

bool IsTemporaryNameOf(const fs::path &fileName, const fs::path &targetName) {
    const fs::path::string_type prefix = targetName.native() + fs::path(kInfix).native();
    const fs::path::string_type suffix = fs::path(kSuffix).native();
    const fs::path::string_type &name = fileName.native();
    // At least one digit is required, which also keeps the subtraction below from wrapping: for
    // target "a", "a.varnholt-7.tmp" goes on and "a.varnholt-.tmp" is refused.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const auto digits = std::basic_string_view<fs::path::value_type>(name).substr(
        prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

fs::path TemporaryNameBeside(const fs::path &target, unsigned number) {
    fs::path name = target;
    name += kInfix + std::to_string(number) + kSuffix;
    return name;
}

std::optional<fs::path>
MakeTemporaryBeside(const fs::path &target,
                    const std::function<NameTry(const fs::path &)> &create) {
    std::random_device seed;
    std::minstd_rand numbers(seed());
    for (int attempt = 0; attempt < kTries; ++attempt) {
        fs::path name = TemporaryNameBeside(target, numbers());
        switch (create(name)) {
        case NameTry::Made:
            return name;
        case NameTry::Taken:
            // Goes on with the loop, not the switch, so the next attempt draws another number.
            continue;
        case NameTry::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace varnholt
