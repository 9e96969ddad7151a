/*
 * Turns the program's arguments into a CommandLine request and words the help and mistake texts.
 * ProgramArguments fetches the arguments, ParseCommandLine runs them through a Qt parser and
 * checks the game folder against the file system, and MistakeText puts a mistake in front of
 * HelpText. AddOptions sets up the parser for both parsing and help, so the two agree on the
 * options. Help is decided before version, and both before a folder is looked at; a parse error
 * comes before them all, except for the Windows /? form.
 */
#include "CommandLine.h"

#include "ArgumentText.h"
#include "FullPath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace varnholt {

namespace {

// The window options QGuiApplication and QApplication take from the command
// line themselves; they must not count as unknown here.
constexpr const char *kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "geometry",
                                               "qwindowtitle",
                                               "title",
                                               "qwindowicon",
                                               "icon",
                                               "session",
                                               "display",
                                               "name",
                                               "visual",
                                               "style",
                                               "stylesheet",
                                               "qmljsdebugger"};
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "testability", "sync",
                                    "nograb",  "dograb",      "cmap"};

#ifdef Q_OS_WIN
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("Show this help and exit; /? does the same."));
#else
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("Show this help and exit."));
#endif
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Show the version and exit."));
#ifdef Q_OS_WIN
constexpr const char *kGamePlaces = "where Steam installs games";
#else
constexpr const char *kGamePlaces = "where Steam and wine install games";
#endif
// Built during static initialisation; kGamePlaces is constexpr, so it is ready by then whatever
// the order of the other objects.
const QCommandLineOption kFindGame(
    QStringLiteral("find-game"),
    QStringLiteral("Use the game folder of the last successful save; if it no longer holds "
                   "SoF2MP.exe, look %1, and ask when that finds none or several.")
        .arg(QLatin1String(kGamePlaces)));

void AddOptions(QCommandLineParser &parser) {
    parser.setApplicationDescription(
        QStringLiteral("Chooses the team voice commands of SoF2's radio menu."));
    // Qt's own options are single-dash words such as -platform.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addOption(kFindGame);
    parser.addPositionalArgument(
        QStringLiteral("GAME_FOLDER"),
        QStringLiteral("The SoF2 game folder, the one holding SoF2MP.exe (default: the "
                       "folder the program is started in, or the program's own folder when "
                       "that holds the game and the other does not)."),
        QStringLiteral("[GAME_FOLDER]"));
    // The value name makes the parser take the next argument as the option's value. Without it,
    // "-platform xcb" would leave xcb as a positional argument, to be read as the game folder. An
    // option that takes no value belongs in kQtFlags, or it would swallow the folder after it.
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

#ifdef Q_OS_WIN
// The argument that named the option `name`: --name, -name or --name=value.
QString TypedOption(const QStringList &arguments, const QString &name) {
    for (const QString &argument : arguments.sliced(1)) {
        const QString option = argument.section(u'=', 0, 0);
        // The parser reports names without dashes, so both spellings are compared. For "-foo=1"
        // the part before the equals sign is "-foo", which matches the name foo and is returned as
        // typed.
        if (option == QStringLiteral("--") + name || option == QStringLiteral("-") + name) {
            return option;
        }
    }
    return QStringLiteral("--") + name;
}
#endif

// Starts from a fresh CommandLine, so nothing parsed before the mistake, such as findGame or the
// display names, reaches the caller with it.
CommandLine Mistake(const QString &text) {
    CommandLine mistake;
    mistake.request = CommandLine::Request::Mistake;
    mistake.mistake = text;
    return mistake;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments) {
#ifdef Q_OS_WIN
    // Windows' own way to ask for help; no folder there can be named "?".
    if (arguments.indexOf(QStringLiteral("/?"), 1) > 0) {
        // Answered before the parser runs, so /? wins even beside an unknown option. The search
        // started at index 1 to pass over the program name.
        CommandLine help;
        help.request = CommandLine::Request::Help;
        return help;
    }
#endif
    QCommandLineParser parser;
    AddOptions(parser);
    // Unlike process(), parse() neither prints nor exits on an error, which leaves the caller to
    // decide where the text is shown.
    if (!parser.parse(arguments)) {
#ifdef Q_OS_WIN
        // As Windows' own tools say it, with the option as it was typed.
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
            return Mistake(QStringLiteral("Invalid option - '%1'.")
                               .arg(TypedOption(arguments, unknown.first())));
        }
#endif
        return Mistake(parser.errorText());
    }
    CommandLine result;
    if (parser.isSet(kHelp)) {
        result.request = CommandLine::Request::Help;
        return result;
    }
    if (parser.isSet(kVersion)) {
        result.request = CommandLine::Request::Version;
        return result;
    }
    result.findGame = parser.isSet(kFindGame);
    // An option that was not given yields an empty string, which the display check reads as not
    // named.
    result.display.platform = parser.value(QStringLiteral("platform"));
    result.display.xDisplay = parser.value(QStringLiteral("display"));

    const QStringList folders = parser.positionalArguments();
    // An unquoted path with a space in it, such as My Games, arrives as two arguments and ends
    // here.
    if (folders.size() > 1) {
        return Mistake(QStringLiteral("Only one game folder can be given."));
    }
    if (!folders.isEmpty()) {
        if (result.findGame) {
            return Mistake(QStringLiteral("Give either a game folder or --find-game, not both."));
        }
        QString folderArgument = folders.first();
#ifdef Q_OS_WIN
        // Windows' rules read \" as a quote, so a shortcut's "C:\Games\SoF2\"
        // arrives as C:\Games\SoF2"; no Windows name can hold a quote, so it
        // stands for the backslash that was typed ("C:\" for the drive's root).
        if (folderArgument.endsWith(u'"')) {
            folderArgument.back() = u'\\';
        }
#endif
        // Checked and kept as the path it names, byte for byte.
        const std::filesystem::path named = ArgumentPath(folderArgument);
        std::error_code error;
        // The overload with an error code does not throw. It follows symbolic links, so a link to
        // a folder passes as a folder; a status of type none counts as not existing just like a
        // missing path.
        const std::filesystem::file_status folder = std::filesystem::status(named, error);
        if (!std::filesystem::exists(folder)) {
            return Mistake(QStringLiteral("No such folder: %1").arg(ShownArgument(folderArgument)));
        }
        if (!std::filesystem::is_directory(folder)) {
            return Mistake(QStringLiteral("Not a folder: %1").arg(ShownArgument(folderArgument)));
        }
        std::filesystem::path full = FullPath(named, error);
        // The path is kept only when FullPath reports no error; a failure at this point is worded
        // like a missing folder.
        if (error) {
            return Mistake(QStringLiteral("No such folder: %1").arg(ShownArgument(folderArgument)));
        }
        result.gameFolder = std::move(full);
    }
    return result;
}

// The texts are filled in by one call to arg with several arguments, so that a percent sign in the
// mistake is left alone. With chained calls, a folder named "a%2" would have the help text
// inserted into its name.
QString MistakeText(const QString &program, const QString &mistake) {
#ifdef Q_OS_WIN
    // As Windows' own tools say it, apart from the usage.
    Q_UNUSED(program);
    return QStringLiteral("ERROR: %1\n\n%2").arg(mistake, HelpText());
#else
    return QStringLiteral("%1: %2\n%3").arg(program, mistake, HelpText());
#endif
}

// Uses a parser that never sees any arguments, so the options listed depend only on AddOptions.
QString HelpText() {
    QCommandLineParser parser;
    AddOptions(parser);
    return parser.helpText();
}

QStringList ProgramArguments(int argc, const char *const *argv) {
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv is in the ANSI code page there, which loses most folder names.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    // The array and its strings come in one allocated block that LocalFree releases below; by then
    // each string has been copied into a QString.
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) {
        arguments.append(QString::fromWCharArray(wide[i]));
    }
    LocalFree(wide);
#else
    // Index 0, the program name, is included because ParseCommandLine expects it there.
    for (int i = 0; i < argc; ++i) {
        arguments.append(ArgumentText(argv[i]));
    }
#endif
    return arguments;
}

} // namespace varnholt
