/*
 * Gives the command line handling its POSIX behaviour: the option texts, the layout of a mistake
 * and the arguments as text. Where this system has no custom of its own, the functions return
 * false, no value or their input unchanged.
 */
#include "CommandLineSystem.h"

#include "ArgumentText.h"
#include "CommandLine.h"

namespace varnholt {

QString HelpOptionDescription() {
    return QStringLiteral("Show this help and exit.");
}

QString GamePlacesDescription() {
    return QStringLiteral("where Steam and wine install games");
}

bool AsksForHelpTheSystemsWay(const QStringList &) {
    return false;
}

std::optional<QString> UnknownOptionMistake(const QStringList &, const QStringList &) {
    return std::nullopt;
}

QString FolderAsTyped(QString argument) {
    return argument;
}

QString MistakeText(const QString &program, const QString &mistake) {
    // This form of arg fills all places in one pass, so a "%3" inside the mistake is not replaced
    // in turn.
    return QStringLiteral("%1: %2\n%3").arg(program, mistake, HelpText());
}

QStringList ProgramArguments(int argc, const char *const *argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(ArgumentText(argv[i]));
    }
    return arguments;
}

} // namespace varnholt
