#include "GameFolderChooser.h"
#include "SystemFolderChooser.h"

#include "TestFolder.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

Q_DECLARE_METATYPE(varnholt::SystemAnswer::Kind)

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// The lines the stand-in wrote to its log.
std::vector<std::string> LogLines(const fs::path &log) {
    std::ifstream lines(log);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    return all;
}

bool Logged(const fs::path &log, const std::string &part) {
    for (const std::string &line : LogLines(log)) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The stand-in portal (tests/e2e/stand_in_portal.py) with its answers, on
// the test's bus, ended with this object.
class StandInPortal {
public:
    StandInPortal(const fs::path &log, const QStringList &answers, const QString &version = {}) {
        QStringList arguments{QString::fromLocal8Bit(qgetenv("STAND_IN_PORTAL")),
                              QString::fromStdString(log.string())};
        arguments += answers;
        if (!version.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("STAND_IN_PORTAL_VERSION"), version);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        m_ready = QTest::qWaitFor(
            [&log] {
                const std::vector<std::string> lines = LogLines(log);
                return !lines.empty() && lines.front() == "\"ready\"";
            },
            10000);
    }
    StandInPortal(const StandInPortal &) = delete;
    StandInPortal &operator=(const StandInPortal &) = delete;
    ~StandInPortal() {
        m_process.kill();
        m_process.waitForFinished();
    }
    [[nodiscard]] bool Ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

// The folder chooser with the desktop's portal on the session bus: a
// stand-in of the tests' own on a private bus.
class PortalChooserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void waitsWithTheEventLoopRunning();
    void answers_data();
    void answers();
    void aRequestOpenedTooLateIsClosed();
    void startsInTheFolderWhereThePortalCan_data();
    void startsInTheFolderWhereThePortalCan();
    void exitAnswersWhileThePickerIsUp();
    void theProgramEndingEndsTheWait();

private:
    QProcess m_bus;
};

void PortalChooserTest::initTestCase() {
    // Before anything asks for the session bus, which is then this one.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    QVERIFY(m_bus.waitForReadyRead(10000));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
}

void PortalChooserTest::cleanupTestCase() {
    m_bus.kill();
    m_bus.waitForFinished();
}

// A wait that never ends fails its test at once rather than at the suite's
// time limit.
void PortalChooserTest::init() {
    alarm(60);
}

void PortalChooserTest::cleanup() {
    alarm(0);
}

// While the portal takes its time, the window's event loop runs (the window
// is drawn, timers fire); the folder it answers, holding the game, is taken.
void PortalChooserTest::waitsWithTheEventLoopRunning() {
    const test::TestFolder folder;
    const fs::path game = fs::absolute(folder.Path()) / "game";
    fs::create_directories(game);
    std::ofstream(game / "SoF2MP.exe").put('x');
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {QString::fromStdString(game.string())});
    QVERIFY(portal.Ready());

    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(20);
    const std::optional<fs::path> chosen = ChooseGameFolder();
    tick.stop();
    QCOMPARE(chosen, game);
    // The stand-in answers 300 ms after the call.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// What each answer of the portal leads to: the program's own chooser
// (Absent) only where the portal took no call or could show no picker.
void PortalChooserTest::answers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<SystemAnswer::Kind>("kind");
    QTest::newRow("chosen") << QStringLiteral("/") << SystemAnswer::Kind::Chosen;
    QTest::newRow("cancelled") << QStringLiteral("cancel") << SystemAnswer::Kind::Cancelled;
    QTest::newRow("escape in the picker")
        << QStringLiteral("escape") << SystemAnswer::Kind::Cancelled;
    QTest::newRow("no picker") << QStringLiteral("other") << SystemAnswer::Kind::Absent;
    QTest::newRow("call never answered") << QStringLiteral("hang") << SystemAnswer::Kind::Absent;
    QTest::newRow("call failed") << QStringLiteral("fail") << SystemAnswer::Kind::Absent;
}

void PortalChooserTest::answers() {
    QFETCH(QString, answer);
    QFETCH(SystemAnswer::Kind, kind);
    const test::TestFolder folder;
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {answer});
    QVERIFY(portal.Ready());
    const SystemAnswer got =
        AskSystemForFolder(nullptr, QStringLiteral("Title"), QString(), folder.Path());
    QCOMPARE(got.kind, kind);
    QVERIFY2(Logged(log, "\"directory\": true"), "the portal was not asked");
    if (kind == SystemAnswer::Kind::Chosen) {
        QCOMPARE(got.folder, fs::path("/"));
    }
}

// A portal that takes the call only after the program went on to its own
// chooser would show a second picker: its request is closed once it comes.
void PortalChooserTest::aRequestOpenedTooLateIsClosed() {
    const test::TestFolder folder;
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {QStringLiteral("late")});
    QVERIFY(portal.Ready());
    const SystemAnswer got =
        AskSystemForFolder(nullptr, QStringLiteral("Title"), QString(), folder.Path());
    QCOMPARE(got.kind, SystemAnswer::Kind::Absent);
    // Given up before the stand-in's request came.
    QVERIFY(!Logged(log, "\"closed\""));
    QVERIFY2(QTest::qWaitFor([&log] { return Logged(log, "\"closed\""); }, 10000),
             "the late request was not closed");
}

// Portals before version 4 of the chooser do not pass the starting folder on
// to their picker; the folder is asked for only where it is honoured.
void PortalChooserTest::startsInTheFolderWhereThePortalCan_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("folderAsked");
    QTest::newRow("version 3 (Debian 12)") << QStringLiteral("3") << false;
    QTest::newRow("version 4") << QStringLiteral("4") << true;
    // Still a portal to ask, one that promises no starting folder.
    QTest::newRow("no version told") << QStringLiteral("none") << false;
}

void PortalChooserTest::startsInTheFolderWhereThePortalCan() {
    QFETCH(QString, version);
    QFETCH(bool, folderAsked);
    const test::TestFolder folder;
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {QStringLiteral("cancel")}, version);
    QVERIFY(portal.Ready());
    const fs::path start = fs::absolute(folder.Path());
    QCOMPARE(AskSystemForFolder(nullptr, QStringLiteral("Title"), QString(), start).kind,
             SystemAnswer::Kind::Cancelled);
    QCOMPARE(Logged(log, "\"current_folder\": \"" + start.string() + "\""), folderAsked);
    QCOMPARE(Logged(log, "\"current_folder\": null"), !folderAsked);
}

// While the picker is up the window answers only what leaves it: another
// button is not pressed (no second picker over the first), Exit is, and
// leaving closes the portal's picker.
void PortalChooserTest::exitAnswersWhileThePickerIsUp() {
    const test::TestFolder folder;
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {QStringLiteral("silent")});
    QVERIFY(portal.Ready());
    QDialog window;
    auto *other = new QPushButton(QStringLiteral("OK"), &window);
    auto *exit = new QPushButton(QStringLiteral("Exit"), &window);
    exit->move(0, 40);
    KeepAnsweringWhileSystemChooses(exit);
    int otherPressed = 0;
    connect(other, &QPushButton::clicked, this, [&otherPressed] { ++otherPressed; });
    connect(exit, &QPushButton::clicked, &window, &QDialog::accept);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once the picker is up, from within the wait.
    QTimer player;
    connect(&player, &QTimer::timeout, this, [&] {
        if (Logged(log, "\"directory\": true")) {
            player.stop();
            QTest::mouseClick(other, Qt::LeftButton);
            QTest::mouseClick(exit, Qt::LeftButton);
        }
    });
    player.start(20);
    const SystemAnswer got =
        AskSystemForFolder(&window, QStringLiteral("Title"), QString(), folder.Path());
    QCOMPARE(got.kind, SystemAnswer::Kind::Cancelled);
    QCOMPARE(otherPressed, 0);
    QVERIFY(window.isHidden());
    QVERIFY2(QTest::qWaitFor([&log] { return Logged(log, "\"closed\""); }, 10000),
             "the picker was not closed");
}

// The program ending while the picker is up (the toolkit told to quit ends
// every loop, and each loop begun after it at once) ends the wait as the
// player leaving does. Last: the test then gives the toolkit a loop to end.
void PortalChooserTest::theProgramEndingEndsTheWait() {
    const test::TestFolder folder;
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    const StandInPortal portal(log, {QStringLiteral("silent")});
    QVERIFY(portal.Ready());
    QDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer ending;
    connect(&ending, &QTimer::timeout, this, [&] {
        if (Logged(log, "\"directory\": true")) {
            ending.stop();
            QCoreApplication::exit(0);
        }
    });
    ending.start(20);
    const SystemAnswer got =
        AskSystemForFolder(&window, QStringLiteral("Title"), QString(), folder.Path());
    // The toolkit's end undone for the rest of the run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCOMPARE(got.kind, SystemAnswer::Kind::Cancelled);
    QVERIFY2(QTest::qWaitFor([&log] { return Logged(log, "\"closed\""); }, 10000),
             "the picker was not closed");
}

} // namespace varnholt

QTEST_MAIN(varnholt::PortalChooserTest)
#include "PortalChooserTest.moc"
