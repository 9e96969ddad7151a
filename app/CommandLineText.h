#pragma once

#include <QString>

namespace varnholt {

// Help and version are answers; a mistake in the command line goes where
// errors go.
enum class CommandLineText { Answer, Mistake };

// Shows the command line's help, version or mistake where the player looks:
// on the standard output or error when there is one (a console, a pipe, a
// file). On Windows a program started from Explorer or a shortcut has none:
// it writes into the console of the command prompt it was started from, if
// any, in UTF-16 so every folder name shows as typed, and otherwise shows the
// text in a message box captioned "Varnholt".
void ShowCommandLineText(const QString &text, CommandLineText kind);

} // namespace varnholt
