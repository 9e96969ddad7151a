/*
 * Builds the names of temporary files and, by the same prefix and suffix, recognises them again
 * when a folder is cleared of leftovers.
 */
#include "TemporaryName.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr const char *kInfix = ".varnholt-";
constexpr const char *kSuffix = ".tmp";

// True when `fileName` has exactly the form of TemporaryNameBeside's names for
// a target named `targetName`.
bool IsTemporaryNameOf(const fs::path &fileName, const fs::path &targetName) {
    const fs::path::string_type prefix = targetName.native() + fs::path(kInfix).native();
    const fs::path::string_type suffix = fs::path(kSuffix).native();
    const fs::path::string_type &name = fileName.native();
    // The length test demands at least one digit and keeps prefix and suffix from overlapping. For
    // the target "a.sav" they take 15 and 4 characters, so "a.sav.varnholt-7.tmp" (20) goes on to
    // the digit check and "a.sav.varnholt-.tmp" (19) is refused.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const auto digits = std::basic_string_view<fs::path::value_type>(name).substr(
        prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

} // namespace

fs::path TemporaryNameBeside(const fs::path &target, unsigned number) {
    fs::path name = target;
    name += kInfix + std::to_string(number) + kSuffix;
    return name;
}

void RemoveLeftoverTemporaries(const fs::path &target) {
    // A bare file name has no parent path, and an empty path cannot be listed.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path targetName = target.filename();
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        // symlink_status does not follow links, so a link with such a name stays even when it
        // leads to a regular file.
        if (IsTemporaryNameOf(it->path().filename(), targetName) &&
            it->symlink_status(ignored).type() == fs::file_type::regular) {
            fs::remove(it->path(), ignored);
        }
    }
}

} // namespace varnholt
