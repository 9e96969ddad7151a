#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

namespace varnholt {

// The C runtime's descriptor calls under FileHandle.cpp, as each system spells
// them; each body of FileHandle.cpp defines its own. They set errno as the
// calls they stand for do.

// Opens `path` for binary reading, never waiting on a FIFO or a device and not
// inherited by programs started later; -1 on failure.
[[nodiscard]] int OpenDescriptorToRead(const std::filesystem::path &path);

// Creates `path` for binary writing, failing with EEXIST when it exists; -1 on
// failure.
[[nodiscard]] int CreateNewDescriptor(const std::filesystem::path &path);

void CloseDescriptor(int descriptor);

// Whether the open file is a regular file; empty when that cannot be found
// out.
[[nodiscard]] std::optional<bool> IsRegularDescriptor(int descriptor);

// A stream on `descriptor` that owns it from then on; null on failure, the
// descriptor still the caller's.
[[nodiscard]] std::FILE *StreamOnDescriptor(int descriptor, const char *mode);

} // namespace varnholt
