#pragma once

#include "FailureCode.h"
#include "posix/Descriptor.h"

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace varnholt {

// The end of a walk from a base folder down a relative path.
struct WalkedPath {
    // The folder that holds the file, open for look-ups relative to it.
    Descriptor folder;
    // Whether `folder` is open for reading too, not only as a path, so that
    // it can be flushed through it.
    bool folderReadable = false;
    // The file's name in that folder.
    std::string name;
    // The file's path as reached, for messages and for the journal.
    std::filesystem::path reached;
    // Whether something is there, and what: from the look-up, not the link.
    bool exists = false;
    struct stat status {};
    // Set when the walk stopped; the rest is then unset.
    std::optional<std::string> problem;
    // The problem's code, where the system gave one.
    FailureCode code = FailureCode::Other;
    // Set with the problem when a folder on the way is missing or no folder.
    bool folderMissing = false;
    // Set with the problem when a link leads to something other than a
    // regular file or a folder.
    bool notRegular = false;
};

// As many links in a row as Linux follows before it reports a loop.
inline constexpr int kMostLinks = 40;

// What a walk does with a folder of the path that is missing.
enum class MissingFolders {
    Stop,
    // Made where the walk reached its parent, and flushed into it so that it
    // survives a power cut with what goes in it. Only the path's own levels:
    // a folder that a link names is the link's maker's to make.
    Make,
};

// Walks from `base` down `relative` one name at a time, each folder opened as
// a descriptor that the next name is looked up in, so that no folder on the
// way can be swapped for another between a check and its use. Every link met,
// folders' links included, is followed only when it belongs to the running
// user or to root: in a folder that others may write, someone else's link
// could aim the save at any file of this user's, or under sudo at a system
// file. A link is resolved relative to the folder it was found in, as the
// system resolves it. The last name may be missing (a dangling link leads to
// the file it names) but its folder must exist, unless `missing` says to make
// it. Where the kernel can look up the folders in one call that refuses every
// link (openat2), it does so first; only a path with a link on the way, or one
// that call cannot take, is walked name by name. Paths in problems are shown
// relative to `base`.
[[nodiscard]] WalkedPath WalkBelow(const std::filesystem::path &base,
                                   const std::filesystem::path &relative,
                                   MissingFolders missing = MissingFolders::Stop);

// Who `user` is, for a message: "user alice" or "user id 1234".
[[nodiscard]] std::string UserName(uid_t user);

} // namespace varnholt
