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

    // The zip unpacked into a folder of its own inside the game folder, as
    // Explorer's "Extract All" proposes: the folder above is the game's, but
    // only while the program's folder holds the zip's files and nothing else.
    void StartingGameFolderIsAboveTheUnpackedZip() {
        test::TestFolder working;
        test::TestFolder game;
        const ScopedWorkingDirectory inWorking(working.Path());
        const fs::path inside = "varnholt-1.0.0-windows-x64";
        const fs::path unpacked = game.Path() / inside;
        for (const char *file : {"varnholt.exe", "Varnholt-README.txt", "varnholt-license.TXT",
                                 "Varnholt-THIRD-PARTY-NOTICES.txt"}) {
            game.WriteFile(inside / file, "");
        }
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
        game.AddGameExecutable();
        QCOMPARE(StartingGameFolder(unpacked), game.Path());
        working.AddGameExecutable();
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
        fs::remove(working.Path() / "SoF2MP.exe");

        game.WriteFile(inside / "notes.txt", "");
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
        fs::remove(unpacked / "notes.txt");
        fs::create_directory(unpacked / "base");
        QCOMPARE(StartingGameFolder(unpacked), fs::path());
        fs::remove(unpacked / "base");
        QCOMPARE(StartingGameFolder(unpacked), game.Path());
    }
};

} // namespace varnholt

QTEST_GUILESS_MAIN(varnholt::OwnFolderTest)
#include "OwnFolderTest.moc"
