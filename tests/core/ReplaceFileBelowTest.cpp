// What ReplaceFileBelow promises on every system alike.
#include "ReplaceFileBelow.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifdef _WIN32
#include "windows/TemporaryFile.h"
#else
#include "posix/Descriptor.h"
#include "posix/TemporaryFile.h"

#include <fcntl.h>
#endif

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;

// The temporary file of another save of `menu` that is still running, made as
// that save makes it.
class TemporaryOfALiveSave {
public:
    explicit TemporaryOfALiveSave(const fs::path &menu) {
#ifdef _WIN32
        m_created = std::make_unique<NewTemporaryFile>(CreateTemporaryFile(menu));
        EXPECT_TRUE(m_created->file) << m_created->failure.reason;
        if (m_created->file) {
            m_path = m_created->file->Path();
        }
        m_created->writer.reset(); // written, as before the save's last look
#else
        m_folder = Descriptor(open(menu.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_created = std::make_unique<NewTemporaryFile>(
            CreateTemporaryFile(m_folder.Get(), menu.filename().string()));
        EXPECT_TRUE(m_created->file) << m_created->reason;
        if (m_created->file) {
            m_path = menu.parent_path() / m_created->file->Name();
        }
#endif
    }

    [[nodiscard]] const fs::path &Path() const {
        return m_path;
    }

    // As the save does just before its replace. On Windows a file removed
    // while someone has it open goes only once they let go.
    void LetGo() {
#ifdef _WIN32
        if (m_created->file) {
            m_created->file->LetGo();
        }
#endif
    }

private:
#ifndef _WIN32
    Descriptor m_folder;
#endif
    std::unique_ptr<NewTemporaryFile> m_created;
    fs::path m_path;
};

// Two saves in one folder: the clean-up after one removes what a killed save
// left, but not the temporary file of the other, which is still being written.
TEST(ReplaceFileBelow, TheCleanUpSparesTheTemporaryFileOfASaveStillRunning) {
    test::TestFolder game;
    game.WriteFile(kMenu, "the old menu");
    const fs::path killed = fs::path(kMenu) += ".varnholt-6.tmp";
    game.WriteFile(killed, "left by a killed save");
    TemporaryOfALiveSave live(game.Path() / kMenu);
    ASSERT_TRUE(fs::exists(live.Path()));

    const ReplaceOutcome outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", {});
    ASSERT_TRUE(outcome.Replaced());
    live.LetGo();
    EXPECT_TRUE(fs::exists(live.Path()));
    EXPECT_FALSE(fs::exists(game.Path() / killed));
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), "the new menu");
}

} // namespace
} // namespace varnholt
