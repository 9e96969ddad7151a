#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnholt {

// The folder the running program file sits in, as the system names it (links
// resolved); empty when the system cannot say.
[[nodiscard]] std::filesystem::path ProgramFolder();

// The folder of a Windows module path as GetModuleFileNameW gives it. Started
// from a share (\\server\games\SoF2\varnholt.exe), Windows gives that path
// and wine 8 gives UNC\server\games\SoF2\varnholt.exe; a path with neither a
// drive nor one of those forms is taken as such a share without its leading
// backslashes.
[[nodiscard]] std::wstring ModuleFolder(std::wstring_view modulePath);

// The game folder for a start without a folder on the command line: the
// working directory (the empty path) when it holds the game; otherwise the
// program's own folder when that does, since where the program file sits is
// what the player controls (a shortcut's "Start in" or a command prompt
// elsewhere is not); otherwise the folder above the program's when that holds
// the game and the program's folder holds nothing but the program's own files
// (the package unpacked into a folder of its own inside the game's); otherwise
// the working directory, whose save then explains what is missing.
[[nodiscard]] std::filesystem::path StartingGameFolder(const std::filesystem::path &programFolder);

// True when the program was started in its own folder, as a double click in a
// file manager or Explorer starts it, and StartingGameFolder finds no game:
// the player has no folder to change to, so the start is to find the game.
[[nodiscard]] bool StartedAwayFromGame(const std::filesystem::path &programFolder);

// The list of the files a package brings, one path relative to the program's
// folder a line, which the package puts beside the program.
inline constexpr std::string_view kOwnFileList = "Varnholt-FILES.txt";

} // namespace varnholt
