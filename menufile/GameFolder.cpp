#include "GameFolder.h"

#include "MenuFormat.h"
#include "PlainFile.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace varnholt {

namespace {

#ifndef _WIN32
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// The game's Linux players run it under wine, which takes sof2mp.exe or
// SOF2MP.EXE for the game's executable just as Windows does; a folder the game
// runs from counts as its folder here too.
bool HoldsExecutableInAnyCase(const std::filesystem::path &gameFolder) {
    const std::filesystem::path folder = gameFolder.empty() ? "." : gameFolder;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path &path = entry->path();
        if (SameNameIgnoringCase(path.filename().native(), menu_format::kGameExecutable) &&
            IsPlainFile(path)) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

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
