#include "CommandLineSystem.h"

#include "CommandLine.h"

#include <windows.h>

#include <shellapi.h>

namespace varnholt {

namespace {

// The argument that named the option `name`: --name, -name or --name=value.
QString TypedOption(const QStringList &arguments, const QString &name) {
    for (const QString &argument : arguments.sliced(1)) {
        const QString option = argument.section(u'=', 0, 0);
        if (option == QStringLiteral("--") + name || option == QStringLiteral("-") + name) {
            return option;
        }
    }
    return QStringLiteral("--") + name;
}

} // namespace

QString HelpOptionDescription() {
    return QStringLiteral("Show this help and exit; /? does the same.");
}

QString GamePlacesDescription() {
    return QStringLiteral("where Steam installs games");
}

bool AsksForHelpTheSystemsWay(const QStringList &arguments) {
    // Windows' own way to ask for help; no folder there can be named "?".
    return arguments.indexOf(QStringLiteral("/?"), 1) > 0;
}

std::optional<QString> UnknownOptionMistake(const QStringList &arguments,
                                            const QStringList &unknown) {
    if (unknown.isEmpty()) {
        return std::nullopt;
    }
    // As Windows' own tools say it, with the option as it was typed.
    return QStringLiteral("Invalid option - '%1'.").arg(TypedOption(arguments, unknown.first()));
}

QString FolderAsTyped(QString argument) {
    // Windows' rules read \" as a quote, so a shortcut's "C:\Games\SoF2\"
    // arrives as C:\Games\SoF2"; no Windows name can hold a quote, so it
    // stands for the backslash that was typed ("C:\" for the drive's root).
    if (argument.endsWith(u'"')) {
        argument.back() = u'\\';
    }
    return argument;
}

QString MistakeText(const QString &, const QString &mistake) {
    // As Windows' own tools say it, apart from the usage.
    return QStringLiteral("ERROR: %1\n\n%2").arg(mistake, HelpText());
}

QStringList ProgramArguments(int, const char *const *) {
    // argv is in the ANSI code page there, which loses most folder names.
    QStringList arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) {
        arguments.append(QString::fromWCharArray(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

} // namespace varnholt
