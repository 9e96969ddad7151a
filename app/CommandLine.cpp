/*
 * Turns the program's arguments into one CommandLine and words the help. ParseCommandLine looks
 * first for the system's own request for help, then lets the parser read the options, then settles
 * help, version, --find-game and the folder in that order; the first mistake found ends it.
 * AddOptions fills the parser for both ParseCommandLine and HelpText, so an option added there is
 * accepted and, unless hidden, shown in the help.
 */
#include "CommandLine.h"

#include "ArgumentText.h"
#include "CommandLineSystem.h"
#include "FullPath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <system_error>
#include <utility>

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
// These take no value: in the list above, -sync would swallow the folder typed after it.
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "testability", "sync",
                                    "nograb",  "dograb",      "cmap"};

// Built during static initialisation, whose order across source files is not fixed, so
// HelpOptionDescription and GamePlacesDescription must not rely on another file's static objects.
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               HelpOptionDescription());
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Show the version and exit."));
const QCommandLineOption kFindGame(
    QStringLiteral("find-game"),
    QStringLiteral("Use the game folder of the last successful save; if it no longer holds "
                   "SoF2MP.exe, look %1, and ask when that finds none or several.")
        .arg(GamePlacesDescription()));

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
    // The value name makes the parser take the next argument along with the option: in "-style
    // fusion", "fusion" is then not counted as a game folder.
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

// Starts from a fresh CommandLine, so nothing read before the mistake, such as findGame, goes out
// with it.
CommandLine Mistake(const QString &text) {
    CommandLine mistake;
    mistake.request = CommandLine::Request::Mistake;
    mistake.mistake = text;
    return mistake;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments) {
    // Comes before the parser, which would take a word without a dash, such as "/?", for a game
    // folder.
    if (AsksForHelpTheSystemsWay(arguments)) {
        CommandLine help;
        help.request = CommandLine::Request::Help;
        return help;
    }
    QCommandLineParser parser;
    AddOptions(parser);
    // parse() only reports an error, where process() would print it and exit. As this comes before
    // the test for help, "--help --nonsense" is a mistake, not a request for help.
    if (!parser.parse(arguments)) {
        if (std::optional<QString> mistake =
                UnknownOptionMistake(arguments, parser.unknownOptionNames())) {
            return Mistake(*mistake);
        }
        return Mistake(parser.errorText());
    }
    CommandLine result;
    // Help wins over version, and both over the folder checks below: "--help a b" shows the help,
    // though two folders are a mistake.
    if (parser.isSet(kHelp)) {
        result.request = CommandLine::Request::Help;
        return result;
    }
    if (parser.isSet(kVersion)) {
        result.request = CommandLine::Request::Version;
        return result;
    }
    result.findGame = parser.isSet(kFindGame);
    // value() gives an empty string for an option not given, which DisplayChoice takes as no
    // choice.
    result.display.platform = parser.value(QStringLiteral("platform"));
    result.display.xDisplay = parser.value(QStringLiteral("display"));

    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        return Mistake(QStringLiteral("Only one game folder can be given."));
    }
    if (!folders.isEmpty()) {
        if (result.findGame) {
            return Mistake(QStringLiteral("Give either a game folder or --find-game, not both."));
        }
        const QString folderArgument = FolderAsTyped(folders.first());
        // Checked and kept as the path it names, byte for byte.
        const std::filesystem::path named = ArgumentPath(folderArgument);
        // One status serves both tests below. Its error is not read, because a missing path gives
        // the type not_found and a failed lookup gives none, and exists() is false for both.
        std::error_code error;
        const std::filesystem::file_status folder = std::filesystem::status(named, error);
        if (!std::filesystem::exists(folder)) {
            return Mistake(QStringLiteral("No such folder: %1").arg(ShownArgument(folderArgument)));
        }
        if (!std::filesystem::is_directory(folder)) {
            return Mistake(QStringLiteral("Not a folder: %1").arg(ShownArgument(folderArgument)));
        }
        // The status call found a directory and so left error clear; if it is set now, FullPath
        // failed.
        std::filesystem::path full = FullPath(named, error);
        if (error) {
            return Mistake(QStringLiteral("No such folder: %1").arg(ShownArgument(folderArgument)));
        }
        result.gameFolder = std::move(full);
    }
    return result;
}

// The usage line takes the program's name from the application object, so Answer in main.cpp makes
// one before it calls this.
QString HelpText() {
    QCommandLineParser parser;
    AddOptions(parser);
    return parser.helpText();
}

} // namespace varnholt
