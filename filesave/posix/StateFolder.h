#pragma once

#include "posix/Descriptor.h"

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace varnholt {

// The user's own state folder, $XDG_STATE_HOME/varnholt (by default
// ~/.local/state/varnholt): it holds the journals of saves in place and the
// locks through which a user's saves of one file take turns. It must be the
// effective user's own, private (0700) and no link. Root (sudo -E included)
// uses its own folder from the user database, never one the environment names
// that belongs to someone else.
[[nodiscard]] std::filesystem::path StateFolderPath();

// The state folder, open, when it is this user's own private folder and no
// link; else the reason it is not (errno set for the system's words).
struct StateFolder {
    std::filesystem::path path;
    Descriptor folder;
    std::string problem;
};

[[nodiscard]] StateFolder OpenStateFolder();

// Makes `folder` and the levels above it that are missing, private; each
// level made is flushed into its parent, so that what goes in it survives a
// power cut. On failure, the reason.
[[nodiscard]] std::optional<std::string> MakeStateFolder(const std::filesystem::path &folder);

// What the state folder's files for the file with status `file` are named
// after: its device and inode, which do not change when the file or a folder
// above it is renamed.
[[nodiscard]] std::string FileKey(const struct stat &file);

} // namespace varnholt
