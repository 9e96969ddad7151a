#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnholt {

// Gives the open file `descriptor` the owner, group and permission bits of the
// file at `original`. The owner and group are kept where this process may set
// them (root may; anyone may pick a group they belong to) and otherwise stay
// as created. File systems without Unix modes (FAT, NTFS and other drives
// mounted through FUSE) refuse to set them: that is not a failure. Any other
// error is, with the operating system's words.
[[nodiscard]] std::optional<std::string> CopyOwnerAndMode(int descriptor,
                                                          const std::filesystem::path &original);

} // namespace varnholt
