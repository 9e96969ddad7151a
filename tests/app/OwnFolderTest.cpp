#include "OwnFolder.h"

#include "TestFolder.h"

#include <QCoreApplication>
#include <QTest>

#include <filesystem>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Works in `folder` until the test ends, however it ends.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const fs::path &folder)
        : m_old(fs::current_path()) {
        fs::current_path(folder);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory &) = delete;
    ScopedWorkingDirectory &operator=(const ScopedWorkingDirectory &) = delete;
    ~ScopedWorkingDirectory() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

} // namespace

class OwnFolderTest : public QObject {
    Q_OBJECT

private slots:
    void ProgramFolderIsWhereTheProgramFileIs() {
        QCOMPARE(
            fs::equivalent(ProgramFolder(), QCoreApplication::applicationDirPath().toStdString()),
            true);
    }

    // Started from a share, wine names the program UNC\server\...; a drive
    // path and a whole share path stay as they are.
    void ModuleFolderKeepsAShareFromWhichTheProgramStarted() {
        QCOMPARE(ModuleFolder(L"C:\\Games\\SoF2\\varnholt.exe"), std::wstring(L"C:\\Games\\SoF2"));
        QCOMPARE(ModuleFolder(L"\\\\server\\games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\server\\games\\SoF2"));
        QCOMPARE(ModuleFolder(L"UNC\\server\\games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\server\\games\\SoF2"));
        QCOMPARE(ModuleFolder(L"\\\\?\\UNC\\server\\games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\?\\UNC\\server\\games\\SoF2"));
        QCOMPARE(ModuleFolder(L"\\server\\games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\server\\games\\SoF2"));
        QCOMPARE(ModuleFolder(L"server\\games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\server\\games\\SoF2"));
        QCOMPARE(ModuleFolder(L"\\\\?\\C:\\Games\\SoF2\\varnholt.exe"),
                 std::wstring(L"\\\\?\\C:\\Games\\SoF2"));
        QCOMPARE(ModuleFolder(L"C:\\varnholt.exe"), std::wstring(L"C:\\"));
    }

    // The working directory wins when it holds the game; the program's own
    // folder comes next; with neither, the working directory's save explains.
    void StartingGameFolderPrefersTheWorkingDirectory() {
        test::TestFolder working;
        test::TestFolder own;
        const ScopedWorkingDirectory inWorking(working.Path());
        QCOMPARE(StartingGameFolder(own.Path()), fs::path());
        QCOMPARE(StartingGameFolder({}), fs::path());
        own.AddGameExecutable();
        QCOMPARE(StartingGameFolder(own.Path()), own.Path());
        working.AddGameExecutable();
        QCOMPARE(StartingGameFolder(own.Path()), fs::path());
    }

    // A package unpacked into a folder of its own inside the game folder, as
    // Explorer's "Extract All" proposes for the zip and as the Linux folder
    // is unpacked: the folder above is the game's, but only while the
    // program's folder holds what the package's list names and nothing else.
    void StartingGameFolderIsAboveTheUnpackedPackage_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("own");
        const QString zipList = QStringLiteral(
            "varnholt.exe\r\nvarnholt.com\r\nVarnholt-README.txt\r\nVarnholt-LICENSE.txt\r\n"
            "Varnholt-THIRD-PARTY-NOTICES.txt\r\nVarnholt-FILES.txt\r\n");
        const QString folderList =
            QStringLiteral("varnholt\nqt.conf\nlib/libQt6Core.so.6\nplugins/platforms/libqxcb.so\n"
                           "README.txt\nVarnholt-FILES.txt\n");
        const QStringList zip{"varnholt.exe", "Varnholt-README.txt", "varnholt-license.TXT"};
        const QStringList folder{"varnholt", "qt.conf", "lib/libQt6Core.so.6",
                                 "plugins/platforms/libqxcb.so", "README.txt"};
        QTest::newRow("zip") << zipList << zip << true;
        QTest::newRow("zip with Explorer's files")
            << zipList << zip + QStringList{"desktop.ini", "Thumbs.db", "THUMBS.DB"} << true;
        QTest::newRow("zip with a file of the player's")
            << zipList << zip + QStringList{"notes.txt"} << false;
        QTest::newRow("zip with a folder of the player's")
            << zipList << zip + QStringList{"base/x"} << false;
        QTest::newRow("zip without its list") << QString() << zip << false;
        QTest::newRow("Linux folder") << folderList << folder << true;
        QTest::newRow("Linux folder with a folder of the player's")
            << folderList << folder + QStringList{"mods/x"} << false;
        QTest::newRow("Linux folder with a file named like a folder's file")
            << folderList << folder + QStringList{"libqxcb.so"} << false;
        QTest::newRow("a list whose lines are all there is")
            << QStringLiteral("varnholt") << QStringList{"varnholt", "qt.conf"} << false;
    }

    void StartingGameFolderIsAboveTheUnpackedPackage() {
        QFETCH(QString, list);
        QFETCH(QStringList, files);
        QFETCH(bool, own);
        test::TestFolder working;
        test::TestFolder game;
        const ScopedWorkingDirectory inWorking(working.Path());
        const fs::path inside = "varnholt-1.0.0";
        const fs::path unpacked = game.Path() / inside;
        fs::create_directory(unpacked);
        if (!list.isNull()) {
            game.WriteFile(inside / std::string(kOwnFileList), list.toStdString());
        }
        for (const QString &file : files) {
            game.WriteFile(inside / file.toStdString(), "");
        }
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
        game.AddGameExecutable();
        QCOMPARE(StartingGameFolder(unpacked), own ? game.Path() : fs::path());
        working.AddGameExecutable();
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
    }

    // Started in its own folder, as a double click starts it, the program is
    // away from the game only when neither that folder nor the one above (for
    // a package's own folder) holds it; started elsewhere it never is, since
    // the player chose where to start it.
    void StartedAwayFromGameOnlyInItsOwnFolderWithoutTheGame() {
        test::TestFolder game;
        const fs::path own = game.Path() / "varnholt-1.0.0";
        game.WriteFile("varnholt-1.0.0/varnholt", "");
        game.WriteFile(fs::path("varnholt-1.0.0") / std::string(kOwnFileList),
                       "varnholt\nVarnholt-FILES.txt\n");
        {
            const ScopedWorkingDirectory inOwn(own);
            QCOMPARE(StartedAwayFromGame(own), true);
            QCOMPARE(StartedAwayFromGame({}), false);
            game.AddGameExecutable();
            QCOMPARE(StartedAwayFromGame(own), false);
            game.WriteFile("varnholt-1.0.0/notes.txt", "");
            QCOMPARE(StartedAwayFromGame(own), true);
            game.WriteFile("varnholt-1.0.0/SoF2MP.exe", "");
            QCOMPARE(StartedAwayFromGame(own), false);
        }
        test::TestFolder elsewhere;
        const ScopedWorkingDirectory inElsewhere(elsewhere.Path());
        fs::remove(own / "SoF2MP.exe");
        QCOMPARE(StartedAwayFromGame(own), false);
    }
};

} // namespace varnholt

QTEST_GUILESS_MAIN(varnholt::OwnFolderTest)
#include "OwnFolderTest.moc"
