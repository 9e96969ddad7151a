// What a POSIX file system adds to a save: hard links, locks, access lists and
// extended attributes, a journal for saves in place, and files of any size.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "Journal.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
constexpr std::string_view kSaved = "Radio Menu is now changed";
// A whole menu of this program's, which a save replaces without keeping a copy.
const std::string kOldMenu = test::Fixture("default-all-chosen.menu");
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};

std::string FailedMessage(const std::string &reason) {
    return "Could not save " + kMenu.string() + ": " + reason +
           ".\nThe radio menu was not changed.";
}

struct stat StatusOf(const fs::path &path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

class PosixSave : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    [[nodiscard]] fs::path Menu() const { return m_game.Path() / kMenu; }
    [[nodiscard]] std::string Journals() const {
        std::string names;
        if (fs::exists(m_state.Path() / "varnholt")) {
            for (const auto &entry : fs::directory_iterator(m_state.Path() / "varnholt")) {
                names += entry.path().filename().string() + "\n";
            }
        }
        return names;
    }

    test::TestFolder m_game;
    test::TestFolder m_state;
};

// Careful editors overwrite a file with other names, so that every name sees
// the new text: a rename would leave the other names with the old menu.
TEST_F(PosixSave, AMenuWithAnotherHardLinkIsOverwrittenForEveryName) {
    m_game.WriteFile(kMenu, kOldMenu);
    const fs::path other = m_game.Path() / "shared.menu";
    fs::create_hard_link(Menu(), other);
    const ino_t inode = StatusOf(Menu()).st_ino;

    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_EQ(StatusOf(Menu()).st_ino, inode);
    EXPECT_EQ(StatusOf(Menu()).st_nlink, 2u);
    EXPECT_EQ(test::ReadBytes(other), RenderRadioMenu(kChoices));
    EXPECT_EQ(Journals(), "") << "the journal outlived the save";
}

// A save killed after the copy was made leaves it; the next save must not be
// refused because of it.
TEST_F(PosixSave, AnExistingCopyWithTheSameBytesCountsAsMade) {
    const std::string handMade = "menuDef { name radio }\r\n";
    m_game.WriteFile(kMenu, handMade);
    m_game.WriteFile(fs::path(kMenu) += ".bak", handMade);
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              std::string(kSaved) + "\nThe old menu was kept as " +
                  (fs::path(kMenu) += ".bak").string() + ".");
    EXPECT_EQ(test::ReadBytes(m_game.Path() / (fs::path(kMenu) += ".bak")), handMade);
}

// Two saves in one folder: one's clean-up must not take the other's live
// temporary file, which that save holds locked.
TEST_F(PosixSave, TheCleanUpSparesATemporaryFileThatALiveSaveHolds) {
    m_game.WriteFile(kMenu, kOldMenu);
    const fs::path live = m_game.Path() / "base/mp/ui/ingame_radio.menu.varnholt-5.tmp";
    const fs::path dead = m_game.Path() / "base/mp/ui/ingame_radio.menu.varnholt-6.tmp";
    m_game.WriteFile(live.lexically_relative(m_game.Path()), "being written");
    m_game.WriteFile(dead.lexically_relative(m_game.Path()), "left by a killed save");
    const int held = open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dead));
    close(held);
}

// Two saves of one menu take turns: a save waits while another holds the
// menu's lock, and then saves the menu that is there by then.
TEST_F(PosixSave, ASaveWaitsWhileAnotherHoldsTheMenu) {
    m_game.WriteFile(kMenu, kOldMenu);
    const int held = open(Menu().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(held); // the lock is the parent's, not shared with the child
        _exit(WriteRadioMenu(kChoices, m_game.Path()).message == kSaved ? 0 : 1);
    }
    usleep(200'000);
    EXPECT_EQ(test::ReadBytes(Menu()), kOldMenu) << "saved while the menu was held";
    close(held);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadBytes(Menu()), RenderRadioMenu(kChoices));
}

// Anyone who may read the menu may lock it too: a lock kept far longer than a
// save takes is another program's, and neither the save nor a start that has
// an interrupted save to undo waits for it for good.
TEST_F(PosixSave, ALockThatAnotherProgramKeepsEndsTheWait) {
    m_game.WriteFile(kMenu, kOldMenu);
    const int held = open(Menu().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::string before = m_game.Listing();

    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              FailedMessage("it is in use by another program; close it and press OK again"));
    EXPECT_EQ(m_game.Listing(), before);

    const std::string newMenu = RenderRadioMenu(kChoices);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), kOldMenu, newMenu), std::nullopt);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    EXPECT_EQ(loaded.problem, "Could not read " + kMenu.string() +
                                  ": it is in use by another program; close it and start "
                                  "Varnholt again.\nThe lists start without choices.");
    close(held);
    EXPECT_NE(Journals(), "") << "the journal stays for a start that can take the lock";
}

// Files this process writes stay below `bytes` while it lives: should a fault
// make a save copy a huge file, that write fails instead of filling the disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_old), 0);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

// A sparse file of 15 TB as the menu, or a link to one that anyone planted:
// nothing reads it to its end, and nothing replaces it.
TEST_F(PosixSave, AFileFarLargerThanAMenuIsNeitherReadNorReplaced) {
    m_game.WriteFile("huge", kOldMenu);
    ASSERT_EQ(truncate((m_game.Path() / "huge").c_str(), 15'000'000'000'000), 0);
    fs::create_directories(Menu().parent_path());
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "link" : "file");
        fs::remove(Menu());
        if (linked) {
            fs::create_symlink(m_game.Path() / "huge", Menu());
        } else {
            m_game.WriteFile(kMenu, kOldMenu);
            ASSERT_EQ(truncate(Menu().c_str(), 15'000'000'000'000), 0);
        }
        const std::string before = m_game.Listing();
        const FileSizeLimit limit(64 * 1024 * 1024);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EXPECT_EQ(loaded.choices, MenuChoices{});
        EXPECT_EQ(loaded.problem, "Could not read " + kMenu.string() +
                                      ": the file is too large to be a radio menu.\nThe lists "
                                      "start without choices.");
        EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
                  FailedMessage("the file is too large to be a radio menu"));
        EXPECT_EQ(m_game.Listing(), before);
    }
}

// A save in place killed half way leaves a journal: the next start puts the
// old menu back when the menu is neither the old nor the new one.
TEST_F(PosixSave, AStartAfterAnInterruptedSaveInPlacePutsTheOldMenuBack) {
    const std::string newMenu = RenderRadioMenu(kChoices);
    struct Case {
        const char *name;
        std::string left;
        bool restored;
    };
    const Case cases[] = {
        {"torn", newMenu.substr(0, 4096) + kOldMenu, true},
        {"cut_short", newMenu.substr(0, 100), true},
        {"old", kOldMenu, false},
        {"new", newMenu, false},
        // Saved since by someone whose journal is elsewhere: kept.
        {"another_whole_menu", RenderRadioMenu(MenuChoices{}), false},
    };
    for (const Case &left : cases) {
        SCOPED_TRACE(left.name);
        m_game.WriteFile(kMenu, kOldMenu);
        const struct stat status = StatusOf(Menu());
        ASSERT_EQ(WriteJournal(status, Menu(), kOldMenu, newMenu), std::nullopt);
        // Overwritten in place, as the save does: the same file.
        const int file = open(Menu().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, left.left.data(), left.left.size()),
                  static_cast<ssize_t>(left.left.size()));
        close(file);

        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EXPECT_EQ(test::ReadBytes(Menu()), left.restored ? kOldMenu : left.left);
        EXPECT_EQ(loaded.problem.has_value(), left.restored);
        if (left.restored) {
            EXPECT_EQ(*loaded.problem, "A save of " + kMenu.string() +
                                           " was cut short and left it damaged, so the menu it "
                                           "replaced was put back.");
        }
        EXPECT_EQ(Journals(), "");
        EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt) << "said only once";
    }
}

// The journal names its file: one left for a file that once had this device
// and inode is not applied to another.
TEST_F(PosixSave, AJournalForAnotherPathIsNotApplied) {
    m_game.WriteFile(kMenu, "something else entirely");
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), m_game.Path() / "elsewhere.menu", kOldMenu,
                           RenderRadioMenu(kChoices)),
              std::nullopt);
    (void)ReadRadioMenu(m_game.Path());
    EXPECT_EQ(test::ReadBytes(Menu()), "something else entirely");
}

// A kernel access list in its xattr form: a version, then tag, permissions and
// id for each entry, in tag order.
std::string AccessList(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string list(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(list.data(), &version, 4);
    for (const auto &[tag, permissions, id] : entries) {
        char entry[8];
        const auto tag16 = static_cast<std::uint16_t>(tag);
        const auto permissions16 = static_cast<std::uint16_t>(permissions);
        std::memcpy(entry, &tag16, 2);
        std::memcpy(entry + 2, &permissions16, 2);
        std::memcpy(entry + 4, &id, 4);
        list.append(entry, 8);
    }
    return list;
}

std::optional<std::string> Attribute(const fs::path &path, const char *name) {
    char value[1024];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) {
        return std::nullopt;
    }
    return std::string(value, static_cast<std::size_t>(size));
}

TEST_F(PosixSave, KeepsTheAccessListAndTheUserAttributes) {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // Owner rw-, user 65534 r--, owning group r--, mask rw-, others ---.
    const std::string list = AccessList(
        {{0x01, 6, kNone}, {0x02, 4, 65534}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}});
    m_game.WriteFile(kMenu, kOldMenu);
    if (setxattr(Menu().c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
        setxattr(Menu().c_str(), "user.origin", "pack", 4, 0) != 0 ||
        setxattr(Menu().c_str(), "user.note", "mine", 4, 0) != 0) {
        GTEST_SKIP() << "this file system keeps no access lists or user attributes";
    }
    const mode_t mode = StatusOf(Menu()).st_mode;

    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_EQ(Attribute(Menu(), "system.posix_acl_access"), list);
    EXPECT_EQ(Attribute(Menu(), "user.origin"), "pack");
    EXPECT_EQ(Attribute(Menu(), "user.note"), "mine");
    EXPECT_EQ(StatusOf(Menu()).st_mode, mode);
}

} // namespace
} // namespace varnholt
