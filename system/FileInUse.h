#pragma once

namespace varnholt {

// What the player is told when another program holds the file (a lock kept
// far longer than any save takes, or on Windows a file opened without
// sharing): the cause is that program, not a permission.
inline constexpr const char *kInUseByAnotherProgram =
    "it is in use by another program; close it and press OK again";

} // namespace varnholt
