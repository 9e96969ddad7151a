#include "GameFolder.h"
#include "CreateNewDirectory.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnholt {
namespace {

namespace fs = std::filesystem;

TEST(GameFolderPresent, NeedsThePlainExecutable) {
    test::TestFolder empty;
    EXPECT_FALSE(GameFolderPresent(empty.Path()));

    test::TestFolder game;
    game.AddGameExecutable();
    EXPECT_TRUE(GameFolderPresent(game.Path()));

    test::TestFolder impostor;
    fs::create_directory(impostor.Path() / "SoF2MP.exe");
    EXPECT_FALSE(GameFolderPresent(impostor.Path()));
}

#ifdef _WIN32
TEST(GameFolderPresent, WindowsNamesIgnoreCaseButHiddenOrSystemFilesDoNotCount) {
    test::TestFolder game;
    game.WriteFile("sof2mp.EXE", "MZ");
    EXPECT_TRUE(GameFolderPresent(game.Path()));

    for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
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
    CreateNewDirectoryTest()
        : m_previous(fs::current_path()) {
        fs::current_path(m_folder.Path());
    }
    ~CreateNewDirectoryTest() override { fs::current_path(m_previous); }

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
    EXPECT_EQ(Create(""), "/");
    EXPECT_EQ(m_folder.Listing(), "");
}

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
