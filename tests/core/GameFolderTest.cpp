/*
 * Checks how a game folder is recognised by its executable and how the levels of a directory path
 * are created. GameFolderPresent is given test folders with files, folders, links and pipes under
 * matching or nearly matching names. For the directories, a fixture moves the working directory
 * into a test folder and Create hands a path to CreateNewDirectory, which changes it in place. The
 * tests then look at both the changed path and the folder's listing.
 */
#include "GameFolder.h"
#include "CreateNewDirectory.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <string>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

TEST(GameFolderPresent, NeedsThePlainExecutable) {
    test::TestFolder empty;
    EXPECT_FALSE(GameFolderPresent(empty.Path()));

    test::TestFolder game;
    game.AddGameExecutable();
    EXPECT_TRUE(GameFolderPresent(game.Path()));

    // The right name on a folder is not enough.
    test::TestFolder impostor;
    fs::create_directory(impostor.Path() / "SoF2MP.exe");
    EXPECT_FALSE(GameFolderPresent(impostor.Path()));
}

// The game's Linux players run it under wine, where sof2mp.exe is the same file
// as SoF2MP.exe: the name matches in any letter case everywhere, but only as a
// plain file and only as the whole name.
TEST(GameFolderPresent, TakesTheExecutableInAnyLetterCase) {
    struct Case {
        const char *name;
        bool asFolder;
        bool present;
    };
    const Case cases[] = {
        {"SoF2MP.exe", false, true},      {"sof2mp.exe", false, true},
        {"SOF2MP.EXE", false, true},      {"sOf2Mp.ExE", false, true},
        {"sof2mp.exe", true, false},      {"SOF2MP.EXE", true, false},
        {"sof2mp.exe.bak", false, false}, {"sof2mp.ex", false, false},
        {"xsof2mp.exe", false, false},    {"SoF2MP", false, false},
        {"SoF2MP.exe.lnk", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.asFolder ? " (folder)" : ""));
        // A new folder for each name, because where names ignore case several of these would be
        // one and the same file.
        test::TestFolder game;
        if (c.asFolder) {
            fs::create_directory(game.Path() / c.name);
        } else {
            game.WriteFile(c.name, "MZ");
        }
        EXPECT_EQ(GameFolderPresent(game.Path()), c.present);
    }
}

#ifndef _WIN32
// These names can stand side by side only where case matters. None of the first four is a plain
// file with the right name, and the good one is added last, so a search that gave up at its first
// match in another case could miss it.
TEST(GameFolderPresent, AnyCaseMatchLooksPastWhatIsNotAPlainFile) {
    test::TestFolder game;
    fs::create_directory(game.Path() / "sof2mp.exe");
    ASSERT_EQ(mkfifo((game.Path() / "SOF2MP.exe").c_str(), 0600), 0);
    fs::create_symlink("missing", game.Path() / "Sof2mp.exe");
    game.WriteFile("sof2mp.exe ", "MZ"); // a trailing space makes another name here
    EXPECT_FALSE(GameFolderPresent(game.Path()));

    game.WriteFile("elsewhere/game.exe", "MZ");
    // A link counts by what it leads to, and the target's own name, game.exe, does not matter.
    fs::create_symlink(game.Path() / "elsewhere" / "game.exe", game.Path() / "SOF2MP.EXE");
    EXPECT_TRUE(GameFolderPresent(game.Path()));
}
#endif

TEST(GameFolderPresent, AnyCaseMatchInTheWorkingDirectory) {
    test::TestFolder game;
    game.WriteFile("sof2mp.exe", "MZ");
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked and before the test folder goes.
    const fs::path previous = fs::current_path();
    fs::current_path(game.Path());
    const bool present = GameFolderPresent();
    fs::current_path(previous);
    EXPECT_TRUE(present);
}

#ifdef _WIN32
TEST(GameFolderPresent, WindowsNamesIgnoreCaseButHiddenOrSystemFilesDoNotCount) {
    test::TestFolder game;
    game.WriteFile("sof2mp.EXE", "MZ");
    EXPECT_TRUE(GameFolderPresent(game.Path()));

    for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        // SetFileAttributesW replaces the attributes as a set, so the second round tests a system
        // file that is no longer hidden. FILE_ATTRIBUTE_NORMAL afterwards clears them.
        ASSERT_TRUE(SetFileAttributesW((game.Path() / "sof2mp.EXE").c_str(), attribute));
        EXPECT_FALSE(GameFolderPresent(game.Path()));
    }
    ASSERT_TRUE(SetFileAttributesW((game.Path() / "sof2mp.EXE").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(GameFolderPresent(game.Path()));
}
#endif

// The directory levels are relative to the working directory, as in the program.
class CreateNewDirectoryTest : public testing::Test {
protected:
    // The old working directory is stored before the constructor's body changes it.
    CreateNewDirectoryTest()
        : m_previous(fs::current_path()) {
        fs::current_path(m_folder.Path());
    }
    // The body runs before m_folder is destroyed, so the process has left the folder by then;
    // Windows does not remove a folder that is some process's working directory.
    ~CreateNewDirectoryTest() override { fs::current_path(m_previous); }

    // Tests write paths with "/" on both systems. The slashes are turned into the system's own for
    // the call, and the changed name is turned back for the comparison.
    static std::string Create(std::string path) {
        for (char &c : path) {
            if (c == '/') {
                c = fs::path::preferred_separator;
            }
        }
        fs::path::string_type name = fs::path(path).native();
        CreateNewDirectory(name);
        return fs::path(name).generic_string();
    }

    test::TestFolder m_folder;

private:
    fs::path m_previous;
};

TEST_F(CreateNewDirectoryTest, CreatesEveryLevelAndIsQuietWhenTheyExist) {
    EXPECT_EQ(Create("base/mp/ui"), "base/mp/ui/");
    EXPECT_EQ(m_folder.Listing(), "base\nbase/mp\nbase/mp/ui\n");
    EXPECT_EQ(Create("base/mp/ui"), "base/mp/ui/");
    EXPECT_EQ(m_folder.Listing(), "base\nbase/mp\nbase/mp/ui\n");
}

TEST_F(CreateNewDirectoryTest, AddsNoSecondSeparator) {
    EXPECT_EQ(Create("base/mp/"), "base/mp/");
    EXPECT_EQ(m_folder.Listing(), "base\nbase/mp\n");
}

// No level can be made below a plain file. The call stays quiet, leaves the file's bytes alone and
// still ends the path with a separator.
TEST_F(CreateNewDirectoryTest, IgnoresAFileInThePath) {
    m_folder.WriteFile("base", "not a folder");
    EXPECT_EQ(Create("base/mp/ui"), "base/mp/ui/");
    EXPECT_EQ(m_folder.Listing(), "base\n");
    EXPECT_EQ(test::ReadBytes(m_folder.Path() / "base"), "not a folder");
}

TEST_F(CreateNewDirectoryTest, ShortPathsAreRetriedFromTheStart) {
    EXPECT_EQ(Create("ab"), "ab/");
    EXPECT_EQ(m_folder.Listing(), "ab\n");
}

TEST_F(CreateNewDirectoryTest, EmptyPathCreatesNothing) {
    // Only the separator is added, and no folder is made from it.
    EXPECT_EQ(Create(""), "/");
    EXPECT_EQ(m_folder.Listing(), "");
}

// The separator in "ab/cd" is the third character, so "ab" is not made as a level of its own and
// "ab/cd" fails for want of its parent. Once "ab" exists, the last level succeeds. In "base/mp/ui"
// the first separator is the fifth character, so "base" is created.
TEST_F(CreateNewDirectoryTest, SeparatorBeforeTheFourthCharacterIsNoCutPoint) {
    EXPECT_EQ(Create("ab/cd"), "ab/cd/");
    EXPECT_EQ(m_folder.Listing(), "");

    fs::create_directory("ab");
    Create("ab/cd");
    EXPECT_EQ(m_folder.Listing(), "ab\nab/cd\n");
}

TEST_F(CreateNewDirectoryTest, AbsolutePathsCreateOnlyWhatIsMissing) {
    Create((m_folder.Path() / "x" / "y").generic_string());
    EXPECT_EQ(m_folder.Listing(), "x\nx/y\n");
}

} // namespace
} // namespace varnholt
