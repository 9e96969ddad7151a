#pragma once

#include <filesystem>

namespace varnholt {

// This program's temporary files sit beside the file they replace, named
// "<name>.varnholt-<number>.tmp". No leading dot: some platforms hide such files.
[[nodiscard]] std::filesystem::path TemporaryNameBeside(const std::filesystem::path &target,
                                                        unsigned number);

// Removes the temporary files that an interrupted save of `target` left beside
// it: regular files whose names have exactly that form, nothing else. Failures
// are ignored; the next save tries again.
void RemoveLeftoverTemporaries(const std::filesystem::path &target);

} // namespace varnholt
