#pragma once

namespace varnholt {

// The words for a file another program holds (a lock kept far longer than any
// save takes, or on Windows a file opened without sharing): the cause is that
// program, not a permission. They always come with FailureCode::InUse; what
// the player may do about it is for the caller to add.
inline constexpr const char *kInUseByAnotherProgram = "it is in use by another program";

} // namespace varnholt
