#pragma once

#include "KeepCopy.h"

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace varnholt {

// POSIX: the file named `name` in `folder`, open as `file` with status
// `status`, whose bytes `old` are to be kept beside it.
struct CopiedFile {
    int folder;
    const std::string &name;
    int file;
    const struct stat &status;
    std::string_view old;
};

// Keeps a copy of the file's bytes beside it (KeepCopyBeside): made under a
// temporary name with the file's owner, group, mode, access list and user
// attributes, flushed, and only then linked to the copy's name, which it never
// replaces; the folder is flushed after that. Where the drive has neither hard
// links nor a rename that refuses to replace (FAT through FUSE), the copy is
// written at its name by an exclusive create instead. Failures before any name
// is tried name the first.
[[nodiscard]] KeptCopy KeepCopyOf(const CopiedFile &copied);

} // namespace varnholt
