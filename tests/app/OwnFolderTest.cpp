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
};

} // namespace varnholt

QTEST_GUILESS_MAIN(varnholt::OwnFolderTest)
#include "OwnFolderTest.moc"
