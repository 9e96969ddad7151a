#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

// Where the game keeps its radio menu, and the lines of the menu script that
// both the writer and the reader depend on.
namespace varnholt::menu_format {

// Its presence in the working directory identifies the game's folder.
inline constexpr std::string_view kGameExecutable = "SoF2MP.exe";

inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr std::string_view kVoiceManagerMarker = "// SoF2 voice manager commands";
inline constexpr std::string_view kDefaultMarker = "// Default voice commands";

// A button's command line: this prefix, the command id, then a closing quote.
inline constexpr std::string_view kCommandLinePrefix = "\t\t\t\texec \"cmd vsay_team ";
inline constexpr std::string_view kCommandLineEnd = "\"";

// A menu is about 7 KB: a file far larger is none of this program's, and is
// neither read to its end nor replaced.
inline constexpr std::size_t kLargestMenu = 1024 * 1024;
inline constexpr std::string_view kTooLarge = "the file is too large to be a radio menu";
// Said when a save in place had been cut short but the menu holds what that
// save could not have left, so it is not undone.
// Told of each file found beside the menu that a save killed at the wrong
// moment left holding what another program wrote, followed by the copy's path.
inline constexpr std::string_view kLeftoverKeptAs =
    "A file found beside the menu, which may hold another program's changes, was kept as ";
inline constexpr std::string_view kJournalDropped =
    " had been cut short, but the menu was changed since, so it was kept as it is and that save "
    "was not undone.";

// base/mp/ui, with the platform's separator.
[[nodiscard]] std::filesystem::path MenuDirectory();
// base/mp/ui/ingame_radio.menu, with the platform's separator.
[[nodiscard]] std::filesystem::path MenuFile();

} // namespace varnholt::menu_format
