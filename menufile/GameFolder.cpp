#include "GameFolder.h"

#include "MenuFormat.h"
#include "PlainFile.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace varnholt {

namespace {

#ifndef _WIN32
// The game's Linux players run it under wine, which takes sof2mp.exe or
// SOF2MP.EXE for the game's executable just as Windows does; a folder the game
// runs from counts as its folder here too.
bool HoldsExecutableInAnyCase(const std::filesystem::path &gameFolder) {
    const std::filesystem::path folder = gameFolder.empty() ? "." : gameFolder;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (IsGameExecutable(entry->path())) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

// Compared in the path's own characters (on Windows they are wide), without
// making a path of the name: a large library has tens of thousands of entries.
bool IsGameExecutableName(const std::filesystem::path &entry) {
    const std::basic_string_view<std::filesystem::path::value_type> text = entry.native();
    const std::size_t size = menu_format::kGameExecutable.size();
    // An entry of a listing always has its folder in front.
    if (text.size() <= size) {
        return false;
    }
    const auto before = text[text.size() - size - 1];
    if (before != '/' && before != std::filesystem::path::preferred_separator) {
        return false;
    }
    const auto lower = [](auto c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c + 0; };
    return std::ranges::equal(text.substr(text.size() - size), menu_format::kGameExecutable, {},
                              lower, lower);
}

bool IsGameExecutable(const std::filesystem::path &file) {
    return IsGameExecutableName(file) && IsPlainFile(file);
}

bool GameFolderPresent(const std::filesystem::path &gameFolder) {
    // The exact name first: the usual case costs a single look-up.
    if (IsPlainFile(gameFolder / menu_format::kGameExecutable)) {
        return true;
    }
#ifdef _WIN32
    return false; // Windows itself matches names in any letter case.
#else
    return HoldsExecutableInAnyCase(gameFolder);
#endif
}

} // namespace varnholt
