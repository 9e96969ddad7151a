#include "GameFolderChooser.h"

#include "TestFolder.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace varnholt {

namespace fs = std::filesystem;

// The folder chooser with the desktop's portal on the session bus: a
// stand-in of the tests' own (tests/e2e/stand_in_portal.py) on a private bus.
class PortalChooserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void waitsWithTheEventLoopRunning();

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

// While the portal takes its time, the window's event loop runs (the window
// is drawn, timers fire); the folder it answers, holding the game, is taken.
void PortalChooserTest::waitsWithTheEventLoopRunning() {
    const test::TestFolder folder;
    const fs::path game = fs::absolute(folder.Path()) / "game";
    fs::create_directories(game);
    std::ofstream(game / "SoF2MP.exe").put('x');
    const fs::path log = fs::absolute(folder.Path()) / "portal.log";
    QProcess portal;
    portal.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromLocal8Bit(qgetenv("STAND_IN_PORTAL")),
                  QString::fromStdString(log.string()), QString::fromStdString(game.string())});
    QVERIFY(QTest::qWaitFor(
        [&log] {
            std::ifstream lines(log);
            std::string line;
            return std::getline(lines, line) && line == "\"ready\"";
        },
        10000));

    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(20);
    const std::optional<fs::path> chosen = ChooseGameFolder();
    tick.stop();
    portal.kill();
    portal.waitForFinished();
    QCOMPARE(chosen, game);
    // The stand-in answers 300 ms after the call.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

} // namespace varnholt

QTEST_MAIN(varnholt::PortalChooserTest)
#include "PortalChooserTest.moc"
