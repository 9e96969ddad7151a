#pragma once

#include <filesystem>

namespace varnholt {

// `path` cleaned as Qt's QDir::cleanPath cleans it, so that a place named by
// the system (a home folder, a prefix, Program Files) reads the same in the
// search as in the window: each run of separators one '/' (on Windows a
// backslash is one too), every '.' dropped, each '..' taking out the name
// before it when there is one and kept when there is none (even right below
// a root: "/../a" stays), and no separator at the end but a root's own ("/",
// "C:/"). A path that cleans away to nothing is "."; an empty one stays
// empty. On Windows "C:" and "//server/" are roots; on Linux the name's own
// bytes are kept, whatever they are.
[[nodiscard]] std::filesystem::path CleanPath(const std::filesystem::path &path);

} // namespace varnholt
