#pragma once

#include <filesystem>

namespace varnholt {

// Creates the levels of `DirName` from the outermost to the innermost and
// ignores every failure (an existing level, a missing parent, no access).
// `DirName` comes back ending in the platform's separator. The first cut point
// is searched from the fourth character on, so a drive root such as "C:\" is
// never attempted.
void CreateNewDirectory(std::filesystem::path::string_type &DirName);

} // namespace varnholt
