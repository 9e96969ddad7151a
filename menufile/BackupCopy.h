#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Where a copy of `file` is kept: "<name>.bak" beside it.
[[nodiscard]] std::filesystem::path BackupPathOf(const std::filesystem::path &file);

// Creates `backup` holding `bytes`, flushed to disk, with the owner and mode of
// `original` where they can be kept. Never writes an existing file or a link of
// that name: fails then, with "File exists". A failure leaves nothing behind
// and returns the reason in the operating system's words.
[[nodiscard]] std::optional<std::string> WriteBackupCopy(const std::filesystem::path &backup,
                                                         const std::filesystem::path &original,
                                                         std::string_view bytes);

} // namespace varnholt
