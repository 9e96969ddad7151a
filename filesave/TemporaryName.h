#pragma once

#include <filesystem>

namespace varnholt {

// This program's temporary files sit beside the file they replace, named
// "<name>.varnholt-<number>.tmp". No leading dot: some platforms hide such files.
[[nodiscard]] std::filesystem::path TemporaryNameBeside(const std::filesystem::path &target,
                                                        unsigned number);

// True when `fileName` has exactly the form of TemporaryNameBeside's names for
// a target named `targetName`.
[[nodiscard]] bool IsTemporaryNameOf(const std::filesystem::path &fileName,
                                     const std::filesystem::path &targetName);

} // namespace varnholt
