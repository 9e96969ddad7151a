#include "CommandLine.h"
#include "Display.h"

#include "TestFolder.h"

#include <QFileInfo>
#include <QTest>

#include <filesystem>
#include <optional>

Q_DECLARE_METATYPE(varnholt::CommandLine::Request)

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using Request = CommandLine::Request;

const fs::path kNonAsciiName(u8"Spiele \u00e4\u00f6\u00df \u5175\u58eb");

QString Text(const fs::path &path) {
    return QFileInfo(path).filePath();
}

// Restores an environment variable when the test ends, however it ends.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt) {
        Set(value);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;
    ~ScopedVariable() { Set(m_old); }

private:
    void Set(const std::optional<QByteArray> &value) const {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char *m_name;
    std::optional<QByteArray> m_old;
};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void display_data();
    void display();

private:
    // Holds the folders the command lines name; the working directory meanwhile.
    test::TestFolder m_root;
    fs::path m_workingDirectory;
};

void CommandLineTest::initTestCase() {
    m_root.WriteFile(fs::path("game") / "SoF2MP.exe", "MZ");
    m_root.WriteFile(kNonAsciiName / "SoF2MP.exe", "MZ");
    m_root.WriteFile(fs::path("-odd") / "SoF2MP.exe", "MZ");
    fs::create_directory(m_root.Path() / "no game");
    m_root.WriteFile("file", "");
    m_workingDirectory = fs::current_path();
    fs::current_path(m_root.Path());
}

void CommandLineTest::cleanupTestCase() {
    fs::current_path(m_workingDirectory);
}

void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("gameFolder"); // empty: none
    QTest::addColumn<bool>("findGame");
    QTest::addColumn<bool>("platformChosen");
    QTest::addColumn<QString>("mistake");

    const QString game = Text(m_root.Path() / "game");
    const auto run = [](const char *name, const QStringList &arguments, const QString &folder,
                        bool findGame = false, bool platform = false) {
        QTest::newRow(name) << arguments << Request::Run << folder << findGame << platform
                            << QString();
    };
    const auto answer = [](const char *name, const QStringList &arguments, Request request,
                           const QString &mistake = {}) {
        QTest::newRow(name) << arguments << request << QString() << false << false << mistake;
    };

    run("no argument: the working directory", {}, {});
    run("absolute folder", {game}, game);
    run("relative folder", {"game"}, game);
    run("relative folder, trailing slash", {"./game/"}, game);
    run("folder without the game", {"no game"}, Text(m_root.Path() / "no game"));
    run("non-ASCII folder", {Text(kNonAsciiName)}, Text(m_root.Path() / kNonAsciiName));
    run("folder like an option, after --", {"--", "-odd"}, Text(m_root.Path() / "-odd"));
    run("find the game", {"--find-game"}, {}, true);
    run("platform chosen", {"-platform", "offscreen"}, {}, false, true);
    run("platform chosen, long form", {"--platform=offscreen", "game"}, game, false, true);
    run("Qt's window options", {"-style", "fusion", "-reverse", "--find-game"}, {}, true);

    answer("help", {"--help"}, Request::Help);
    answer("help, short", {"-h"}, Request::Help);
    answer("help beside a folder", {"game", "--help"}, Request::Help);
    answer("version", {"--version"}, Request::Version);
    answer("version, short", {"-v"}, Request::Version);

    answer("unknown option", {"--bogus"}, Request::Mistake, "Unknown option 'bogus'.");
    answer("unknown short option", {"-x"}, Request::Mistake, "Unknown option 'x'.");
    answer("option value missing", {"-platform"}, Request::Mistake,
           "Missing value after '-platform'.");
    answer("value on a switch", {"--find-game=yes"}, Request::Mistake,
           "Unexpected value after '--find-game'.");
    answer("missing folder", {"missing"}, Request::Mistake, "No such folder: missing");
    answer("file, not a folder", {"file"}, Request::Mistake, "Not a folder: file");
    answer("two folders", {"game", "no game"}, Request::Mistake,
           "Only one game folder can be given.");
    answer("folder and find the game", {"--find-game", "game"}, Request::Mistake,
           "Give either a game folder or --find-game, not both.");
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, gameFolder);
    QFETCH(bool, findGame);
    QFETCH(bool, platformChosen);
    QFETCH(QString, mistake);

    arguments.prepend(QStringLiteral("varnholt"));
    const CommandLine parsed = ParseCommandLine(arguments);
    QCOMPARE(parsed.request, request);
    QCOMPARE(parsed.mistake, mistake);
    const std::optional<fs::path> expectedFolder =
        gameFolder.isEmpty() ? std::nullopt
                             : std::optional(QFileInfo(gameFolder).filesystemFilePath());
    QCOMPARE(parsed.gameFolder, expectedFolder);
    QCOMPARE(parsed.findGame, findGame);
    QCOMPARE(parsed.platformChosen, platformChosen);
}

void CommandLineTest::display_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<bool>("platformArgument");
    QTest::addColumn<bool>("available");

    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << false << false;
    QTest::newRow("X11") << QByteArray(":0") << QByteArray() << QByteArray() << false << true;
    QTest::newRow("Wayland") << QByteArray() << QByteArray("wayland-0") << QByteArray() << false
                             << true;
    QTest::newRow("QT_QPA_PLATFORM")
        << QByteArray() << QByteArray() << QByteArray("offscreen") << false << true;
    QTest::newRow("-platform") << QByteArray() << QByteArray() << QByteArray() << true << true;
}

void CommandLineTest::display() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, platform);
    QFETCH(bool, platformArgument);
    QFETCH(bool, available);

    // Empty means unset; set but empty counts as unset too.
    const auto valueOf = [](const QByteArray &value) {
        return value.isEmpty() ? std::nullopt : std::optional(value);
    };
    const ScopedVariable displayVariable("DISPLAY", valueOf(display));
    const ScopedVariable waylandVariable("WAYLAND_DISPLAY", valueOf(waylandDisplay));
    const ScopedVariable platformVariable("QT_QPA_PLATFORM", valueOf(platform));
    QCOMPARE(DisplayAvailable(platformArgument), available);
}

} // namespace varnholt

QTEST_APPLESS_MAIN(varnholt::CommandLineTest)
#include "CommandLineTest.moc"
