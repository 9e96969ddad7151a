#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace varnholt {

// The errors with which a file system says it keeps no Unix modes or owners.
[[nodiscard]] bool MeansNoUnixModes(int error);

struct AccessCopied {
    // Set when the copy failed in a way that must fail the save.
    std::optional<std::string> failure;
    // Whether the new file has the old file's owner and group.
    bool ownerKept = true;
    // What the old file had that the new one could not be given, for the
    // player: "access list", "extended attribute user.x".
    std::vector<std::string> notKept;
};

// Gives the file open as `created` (made private, mode 0600) the owner,
// group, mode, access list and user attributes of the file open as `old`,
// whose status is `oldStatus`. Access is never wider than the old file's: an
// access list that cannot be set leaves the mode's group bits at what its
// owning group was allowed. File systems without Unix modes (FAT, NTFS and
// other drives mounted through FUSE) refuse to set the mode: that is not a
// failure, nor is a file system that keeps no attributes when the old file
// had none.
[[nodiscard]] AccessCopied CopyAccess(int old, const struct stat &oldStatus, int created);

} // namespace varnholt
