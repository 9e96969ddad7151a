#pragma once

namespace varnholt {

// openat(folder, name, flags | O_NOFOLLOW): a descriptor, or -1 with errno.
// The document portal's drive refuses O_NOFOLLOW with ELOOP on every file
// already there, links or not; there a regular file that is no link is opened
// without the flag, and kept only when the open reached that very file, so
// that a link put in its place meanwhile leads nowhere.
[[nodiscard]] int OpenNoFollow(int folder, const char *name, int flags);

} // namespace varnholt
