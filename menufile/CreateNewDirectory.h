#pragma once

#include <filesystem>
#include <functional>

namespace varnholt {

// Makes one folder; its failures are ignored.
using MakeOneFolder = std::function<void(const std::filesystem::path &folder)>;

// Creates the levels of `DirName` from the outermost to the innermost and
// ignores every failure (an existing level, a missing parent, no access).
// `DirName` comes back ending in the platform's separator. The first cut point
// is searched from the fourth character on, so a drive root such as "C:\" is
// never attempted. Each level is made by `makeLevel`, by default by its path.
void CreateNewDirectory(std::filesystem::path::string_type &DirName,
                        const MakeOneFolder &makeLevel = {});

} // namespace varnholt
