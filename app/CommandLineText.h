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

// The help laid out for a proportional font, as a message box shows it: each
// option or argument on a line of its own, its description below it in one
// line for the box to wrap, instead of columns lined up with spaces.
[[nodiscard]] QString HelpForProportionalFont(const QString &help);

} // namespace varnholt
