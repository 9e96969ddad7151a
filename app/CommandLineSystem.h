#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace varnholt {

// What differs in a command line from one system to the other, for the parser
// (CommandLine.cpp): the words of the help, and the ways of the system's own
// tools, which the player knows from them. Each system's body lies in posix/
// and windows/, beside its ProgramArguments and MistakeText (CommandLine.h).

// What the help option says of itself.
[[nodiscard]] QString HelpOptionDescription();

// Where --find-game looks for the game, as its description names it.
[[nodiscard]] QString GamePlacesDescription();

// Whether `arguments` (the program first) ask for help the system's own way,
// rather than by an option.
[[nodiscard]] bool AsksForHelpTheSystemsWay(const QStringList &arguments);

// The mistake of an unknown option in `arguments`, of those `unknown` names, as
// the system's tools word it; none where the parser's own words serve.
[[nodiscard]] std::optional<QString> UnknownOptionMistake(const QStringList &arguments,
                                                          const QStringList &unknown);

// The game folder argument as the player typed it, where the system's rules
// for a command line read it otherwise.
[[nodiscard]] QString FolderAsTyped(QString argument);

} // namespace varnholt
