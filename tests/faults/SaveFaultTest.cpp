// Faults that need a process of their own: a file size limit stands in for a
// full disk, and permission cases run as an unprivileged user (root ignores
// permission bits, so they are registered to run under setpriv there).
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
const std::string kOldMenu = "\t\t\t\texec \"cmd vsay_team grenade\"\r\n";

void ExpectFailedWithoutChange(const test::TestFolder &game, const SaveOutcome &outcome,
                               std::string_view reason) {
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
    EXPECT_NE(outcome.message.find(reason), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find(kMenu.string()), std::string::npos) << outcome.message;
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), kOldMenu);
}

TEST(SaveFaults, DiskFullInTheMiddleOfTheWrite) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, kOldMenu);
    const std::string before = game.Snapshot();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Writes past 1000 bytes now fail with EFBIG, as a full disk fails with ENOSPC.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, game.Path());
        const bool told = outcome.result == SaveOutcome::Result::Failed &&
                          outcome.message.find("File too large") != std::string::npos;
        _exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report the failed write";
    EXPECT_EQ(game.Snapshot(), before);
}

class Unprivileged : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() == 0) {
            // Under ctest, run-unprivileged has failed to drop root; never pass then.
            if (std::getenv("VARNHOLT_NEEDS_UNPRIVILEGED") != nullptr) {
                FAIL() << "still root: permission cases prove nothing";
            }
            GTEST_SKIP()
                << "root ignores permission bits; ctest runs these as an unprivileged user";
        }
        m_game.AddGameExecutable();
        m_game.WriteFile(kMenu, kOldMenu);
    }

    test::TestFolder m_game;
};

TEST_F(Unprivileged, MenuFolderNotWritable) {
    fs::permissions(m_game.Path() / "base" / "mp" / "ui",
                    fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = m_game.Snapshot();
    ExpectFailedWithoutChange(m_game, WriteRadioMenu(MenuChoices{}, m_game.Path()),
                              "Permission denied");
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(Unprivileged, MenuFileWritableOnlyByOthers) {
    // A write bit for others alone does not let the file's owner write it.
    fs::permissions(m_game.Path() / kMenu, fs::perms::owner_read | fs::perms::others_write);
    const std::string before = m_game.Snapshot();
    ExpectFailedWithoutChange(m_game, WriteRadioMenu(MenuChoices{}, m_game.Path()),
                              "the file is read-only");
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(Unprivileged, UnreadableMenuGivesDefaultsAndSaysWhy) {
    fs::permissions(m_game.Path() / kMenu, fs::perms::none);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    ASSERT_TRUE(loaded.problem.has_value());
    EXPECT_EQ(*loaded.problem, "Could not read " + kMenu.string() +
                                   ": Permission denied.\nThe lists start without choices.");
}

} // namespace
} // namespace varnholt
