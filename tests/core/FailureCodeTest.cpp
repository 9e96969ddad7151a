// Decisions on a failure are taken on its code, set where the failure is
// made, and never on its words, which a reworded or translated message would
// change.
#include "FailureCode.h"
#include "FileInUse.h"
#include "ReadRadioMenu.h"
#include "ReplaceFileBelow.h"
#include "WriteRadioMenu.h"
#ifdef _WIN32
#include "ProtectedFolder.h"
#include "windows/WindowsErrorText.h"
#endif

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <cstdlib>

#include <windows.h>
#else
#include "posix/SaveTurn.h"

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// Relative to the game folder: Menu() joins it to the root, while ReplaceFileBelow gets root and
// path separately.
const fs::path &kMenu = test::kMenuFile;
constexpr const char *kStartAgain =
    "it is in use by another program; close it and start Varnholt again";

TEST(FailureCode, AMenuInUseIsToldSoWhateverTheWords) {
    // reason goes in and told must come out. The first three rows share a code and differ in their
    // words, yet give one text. The fourth has the words of the first with the code Other, and its
    // reason comes back unchanged.
    const struct {
        FailureCode code;
        std::string reason;
        std::string told;
    } cases[] = {
        {FailureCode::InUse, kInUseByAnotherProgram, kStartAgain},
        {FailureCode::InUse, "", kStartAgain},
        {FailureCode::InUse, "von einem anderen Programm verwendet", kStartAgain},
        // The in-use words alone decide nothing.
        {FailureCode::Other, kInUseByAnotherProgram, kInUseByAnotherProgram},
        {FailureCode::AccessDenied, "Permission denied", "Permission denied"},
        {FailureCode::Other, "", ""},
    };
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.reason);
        EXPECT_EQ(ReadFailureReason(failure.code, failure.reason), failure.told);
    }
}

// A save refused because another program holds the menu says to close it and
// press OK again, whatever words the system gave; on Windows, where it is most
// often the game, that the program holding it is meant, and where the
// read-only mark is cleared. The words alone decide nothing.
TEST(FailureCode, ASaveRefusedByAMenuInUseAsksForOKAgain) {
#ifdef _WIN32
    const std::string close =
        "; close the program holding it (such as the game) and press OK again";
    const std::string readOnly = "the file is marked \"Read-only\"; clear \"Read-only\" in its "
                                 "Properties (right-click it in File Explorer) and press OK again";
#else
    const std::string close = "; close it and press OK again";
    const std::string readOnly = "the file is read-only";
#endif
    const struct {
        FailureCode code;
        std::string reason;
        std::string told;
    } cases[] = {
        {FailureCode::InUse, kInUseByAnotherProgram, kInUseByAnotherProgram + close},
        {FailureCode::InUse, "von einem anderen Programm verwendet",
         "von einem anderen Programm verwendet" + close},
        {FailureCode::Other, kInUseByAnotherProgram, kInUseByAnotherProgram},
        {FailureCode::AccessDenied, "Permission denied", "Permission denied"},
#ifdef _WIN32
        {FailureCode::ReadOnly, "the file is marked \"Read-only\"", readOnly},
        {FailureCode::Other, "the file is marked \"Read-only\"",
         "the file is marked \"Read-only\""},
#else
        {FailureCode::ReadOnly, "the file is read-only", readOnly},
#endif
    };
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.reason);
        EXPECT_EQ(SaveFailureReason(failure.code, failure.reason), failure.told);
    }
}

// Each test starts with a fresh game folder that holds an old menu, spoils something about that
// menu, and then looks at the code that Replace() reports.
class ReplaceCodes : public testing::Test {
protected:
    void SetUp() override {
        m_game.WriteFile(kMenu, "old\r\n");
#ifndef _WIN32
        // Points the user's state folder at a test folder for the length of the test; the 1
        // overwrites a value that is already set.
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
#endif
    }
#ifndef _WIN32
    // TearDown runs before the members are destroyed, so the variable is gone before the folder it
    // names.
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
    }
#endif

    [[nodiscard]] fs::path Menu() const {
        return m_game.Path() / kMenu;
    }
    [[nodiscard]] ReplaceOutcome Replace() const {
        return ReplaceFileBelow(m_game.Path(), kMenu, "new\r\n", ReplacePolicy{});
    }

    test::TestFolder m_game;
    test::TestFolder m_state;
};

TEST_F(ReplaceCodes, AReadOnlyMenu) {
    // All three write bits go, so that no class of user keeps write permission on the menu.
    fs::permissions(Menu(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ReplaceOutcome outcome = Replace();
    // Write access comes back before the assertions, since a failed ASSERT_TRUE leaves the test at
    // once and would skip it.
    fs::permissions(Menu(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::ReadOnly) << outcome.failure->reason;
}

TEST_F(ReplaceCodes, AFolderInThePlaceOfTheMenu) {
    // The file has to go first, because a directory cannot be made under a name that a file holds.
    fs::remove(Menu());
    fs::create_directory(Menu());
    const ReplaceOutcome outcome = Replace();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::NotRegularFile) << outcome.failure->reason;
}

#ifdef _WIN32

TEST_F(ReplaceCodes, AMenuThatAnotherProgramHoldsOpen) {
    const HANDLE held = CreateFileW(Menu().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ReplaceOutcome outcome = Replace();
    ReplacePolicy copyFirst;
    copyFirst.keepCopyFirst = [](std::string_view) { return true; };
    const ReplaceOutcome copied = ReplaceFileBelow(m_game.Path(), kMenu, "new\r\n", copyFirst);
    CloseHandle(held);
    // Found when the old bytes are read, for the copy the policy may ask for.
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::InUse) << outcome.failure->reason;
    ASSERT_TRUE(copied.copyFailure);
    EXPECT_EQ(copied.copyFailure->code, FailureCode::InUse) << copied.copyFailure->reason;
}

// Program Files as the environment names it, apart from the known folders
// that the code under test asks.
fs::path ProgramFiles() {
    // _wgetenv gives null for a variable that is not set; the empty path returned then is caught
    // by the test's first assertion.
    const wchar_t *folder = _wgetenv(L"ProgramFiles");
    return folder != nullptr ? fs::path(folder) : fs::path();
}

TEST(FailureCode, TheProgramFilesAdviceFollowsADeniedAccessThere) {
    const fs::path programFiles = ProgramFiles();
    ASSERT_FALSE(programFiles.empty());
    // The same folder in small letters, changed in place by CharLowerW, so the comparison with
    // Program Files has to ignore case.
    std::wstring lower = (programFiles / L"SoF2").native();
    CharLowerW(lower.data());
    // Advice needs both a denied access and a folder really inside Program Files. Appending with
    // += adds no separator, so " Extra\SoF2" makes a sibling folder whose name merely begins the
    // same, which a plain prefix comparison would accept. The path with ".." also begins with
    // Program Files but leads out of it.
    const struct {
        const char *what;
        fs::path folder;
        FailureCode code;
        bool advised;
    } cases[] = {
        {"denied there", programFiles / L"SoF2", FailureCode::AccessDenied, true},
        {"denied there, in other case", lower, FailureCode::AccessDenied, true},
        {"in use there", programFiles / L"SoF2", FailureCode::InUse, false},
        {"read-only there", programFiles / L"SoF2", FailureCode::ReadOnly, false},
        {"another failure there", programFiles / L"SoF2", FailureCode::Other, false},
        {"denied beside it", fs::path(programFiles) += L" Extra\\SoF2", FailureCode::AccessDenied,
         false},
        {"denied above it", programFiles / L"..\\Games\\SoF2", FailureCode::AccessDenied, false},
    };
    for (const auto &refusal : cases) {
        SCOPED_TRACE(refusal.what);
        EXPECT_EQ(RefusedInProtectedFolder(refusal.folder, refusal.code), refusal.advised);
    }
}

// An old shortcut names the game by its 8.3 path (C:\PROGRA~1\...), which only
// expanded is the known folder's.
TEST(FailureCode, TheProgramFilesAdviceFollowsADeniedAccessThereByAShortName) {
    const fs::path inside = ProgramFiles() / L"Common Files";
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(inside.c_str(), shortName, MAX_PATH), 0u);
    ASSERT_NE(fs::path(shortName), inside);
    EXPECT_TRUE(RefusedInProtectedFolder(shortName, FailureCode::AccessDenied)) << shortName;
}

// What helps for good, not one save as administrator: the icacls line names
// the menu's folder, or the nearest one above it that exists, which passes the
// access on to the folders the save makes.
TEST(FailureCode, TheProgramFilesAdviceGivesTheIcaclsLineForTheMenusFolder) {
    test::TestFolder game;
    wchar_t account[256];
    // Counted in characters, with room for the terminating null; GetUserNameW overwrites it with
    // the length it used.
    DWORD size = 256;
    ASSERT_NE(GetUserNameW(account, &size), 0);
    // Begins with the quote that closes the folder's name, so the whole line reads icacls "folder"
    // /grant "account:(OI)(CI)M". The two inheritance flags pass the modify right on to files and
    // folders below.
    const std::string grant = "\" /grant \"" + fs::path(account).string() + ":(OI)(CI)M\"";
    // made is created below the game folder and named is the folder the advice must then give.
    // With only "base" there, "base" is the nearest level that exists; with nothing made, it is
    // the game folder itself.
    const struct {
        const char *made;
        fs::path named;
    } cases[] = {
        {"base\\mp\\ui", game.Path() / "base\\mp\\ui"},
        {"base", game.Path() / "base"},
        {"", game.Path()},
    };
    for (const auto &folder : cases) {
        SCOPED_TRACE(folder.made);
        if (*folder.made != '\0') {
            fs::create_directories(game.Path() / folder.made);
        }
        const std::string advice = ProtectedFolderAdvice(game.Path());
        EXPECT_NE(advice.find("\nicacls \"" + folder.named.string() + grant), std::string::npos)
            << advice;
        EXPECT_NE(advice.find("outside Program Files"), std::string::npos) << advice;
        EXPECT_EQ(advice.find("Run as administrator"), std::string::npos) << advice;
        fs::remove_all(game.Path() / "base");
    }
}

// Windows' own words, in the player's language, not the C runtime's.
TEST(FailureCode, AnAccessDeniedIsToldInWindowsWords) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a buffer's address here, hence the
    // cast of a pointer to the pointer. The text is copied into windows before LocalFree releases
    // that buffer.
    wchar_t *words = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    const std::string windows = fs::path(std::wstring(words)).string();
    LocalFree(words);
    // The told text must be the beginning of the system's. rfind with a start of 0 can match only
    // at index 0, so "Access is denied" fits "Access is denied." followed by a line end.
    const std::string told = WindowsErrorText(ERROR_ACCESS_DENIED);
    EXPECT_NE(told, "Permission denied");
    EXPECT_FALSE(told.empty());
    // Without the full stop and line end, since the message goes on after it.
    EXPECT_EQ(windows.rfind(told, 0), 0U) << told << " | " << windows;
    EXPECT_NE(told.back(), '.');
    EXPECT_NE(told.back(), '\n');
}

#else

// Another save of this user's that keeps its turn, as a stuck window would.
TEST_F(ReplaceCodes, AMenuWhoseTurnAnotherSaveKeeps) {
    struct stat menu {};
    ASSERT_EQ(stat(Menu().c_str(), &menu), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        const int folder = open(Menu().parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        std::optional<SaveTurn> turn;
        if (!TakeSaveTurn(folder, Menu().filename(), menu, turn) && turn) {
            (void)!write(ready[1], "t", 1);
            pause();
        }
        _exit(1);
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1) << "the holder did not get its turn";
    close(ready[0]);
    const ReplaceOutcome outcome = Replace();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::InUse) << outcome.failure->reason;
}

TEST_F(ReplaceCodes, AFifoInThePlaceOfTheMenu) {
    // mkfifo needs a free name, so the menu is removed first. Opening a FIFO for reading normally
    // waits for a writer, so a save that opened it without a look at its type could hang here.
    fs::remove(Menu());
    ASSERT_EQ(mkfifo(Menu().c_str(), 0644), 0);
    const ReplaceOutcome outcome = Replace();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::NotRegularFile) << outcome.failure->reason;
}

#endif

} // namespace
} // namespace varnholt
