#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// The library folders that Steam lists in its libraryfolders.vdf: the value of
// every "path" key of an entry of the top-level object, in the file's order.
// The file is quoted keys and values with \\ \" \n \t escapes, { } nesting and
// // comments; anything else, an unbalanced brace or a key without a value makes
// the whole file damaged, which gives nothing rather than a guess.
[[nodiscard]] std::optional<std::vector<std::string>> SteamLibraryFolders(std::string_view text);

} // namespace varnholt
