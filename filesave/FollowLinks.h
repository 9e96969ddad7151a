#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

struct LinkTarget {
    // The file that reading `path` reads: `path` itself unless it is a link.
    std::filesystem::path file;
    // Set when the save must not go through the links.
    std::optional<std::string> problem;
};

// Follows `path` through symbolic links to the file that a save must replace,
// so that the links stay and the file they lead to changes. A link is followed
// only when it belongs to the user running the program or to root: in a
// folder that others may write, someone else's link could aim the save at any
// file of this user's. A dangling link leads to the file it names, which the
// save creates, provided its folder exists. Paths in problems are shown
// relative to `gameFolder`. Windows links are not followed: the replace there
// works on the name itself.
[[nodiscard]] LinkTarget FollowLinks(const std::filesystem::path &path,
                                     const std::filesystem::path &gameFolder);

} // namespace varnholt
