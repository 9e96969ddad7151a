// Errors that a file system reports late: at the close (NFS and FUSE report
// failed write-back there) or when the folder is flushed. Local file systems
// here do not fail on cue, so this program is linked with the C library's
// fclose and fsync wrapped (-Wl,--wrap): the wrappers fail when a test asks
// them to and otherwise pass every call through.
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool g_failWrittenCloses = false;
bool g_failFolderFlushes = false;

} // namespace

extern "C" int __real_fclose(std::FILE *file);
extern "C" int __real_fsync(int descriptor);

// Only files open for writing can lose data at the close.
extern "C" int __wrap_fclose(std::FILE *file) {
    const bool written = (fcntl(fileno(file), F_GETFL) & O_ACCMODE) != O_RDONLY;
    const int result = __real_fclose(file);
    if (g_failWrittenCloses && written) {
        errno = EIO;
        return EOF;
    }
    return result;
}

extern "C" int __wrap_fsync(int descriptor) {
    struct stat entry {};
    if (g_failFolderFlushes && fstat(descriptor, &entry) == 0 && S_ISDIR(entry.st_mode)) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(descriptor);
}

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
const std::string kOldMenu = "\t\t\t\texec \"cmd vsay_team grenade\"\r\n";

class LateErrors : public testing::Test {
protected:
    void SetUp() override { m_game.AddGameExecutable(); }
    void TearDown() override {
        g_failWrittenCloses = false;
        g_failFolderFlushes = false;
    }

    test::TestFolder m_game;
};

TEST_F(LateErrors, AFailedCloseFailsTheSave) {
    m_game.WriteFile(kMenu, kOldMenu);
    const std::string before = m_game.Snapshot();
    g_failWrittenCloses = true;
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              "Could not save " + kMenu.string() +
                  ": Input/output error.\nThe radio menu was not changed.");
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(LateErrors, AFailedCloseOfTheCopyFailsTheSave) {
    m_game.WriteFile(kMenu, "a hand-made menu\n");
    const std::string before = m_game.Snapshot();
    g_failWrittenCloses = true;
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              "Could not save " + kMenu.string() +
                  ": the current menu was not written by this program, and it could not be kept "
                  "as " +
                  (fs::path(kMenu) += ".bak").string() +
                  " (Input/output error).\nThe radio menu was not changed.");
    EXPECT_EQ(m_game.Snapshot(), before);
}

// The rename has happened by then: the new menu is there, but the player
// must not be told it is safely saved.
TEST_F(LateErrors, AFailedFolderFlushIsReported) {
    m_game.WriteFile(kMenu, kOldMenu);
    g_failFolderFlushes = true;
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
    EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() +
                                   ": Input/output error.\nThe new radio menu is in place but "
                                   "may not survive a power cut.");
    EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), test::Fixture("default.menu"));
}

} // namespace
} // namespace varnholt
