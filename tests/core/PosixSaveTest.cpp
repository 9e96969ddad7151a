// What a POSIX file system adds to a save: hard links, locks, access lists and
// extended attributes, a journal for saves in place, and files of any size.
#include "MenuFormat.h"
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "ReadFileBelow.h"
#include "ReplaceFileBelow.h"
#include "TestFolder.h"
#include "posix/Journal.h"
#include "posix/SaveTurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

void WriteBytesTo(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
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
    void ExpectStartsAfter(const std::string &oldMenu, const std::string &newMenu,
                           const struct LeftCase &left);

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

// What a save in place leaves is what the window expects next: its next OK
// replaces it without asking whether another program changed it.
TEST_F(PosixSave, ASaveInPlaceSaysWhatItPlaced) {
    m_game.WriteFile(kMenu, kOldMenu);
    fs::create_hard_link(Menu(), m_game.Path() / "shared.menu");
    const SaveOutcome first =
        WriteRadioMenu(kChoices, m_game.Path(), ReadRadioMenu(m_game.Path()).file);
    ASSERT_EQ(first.message, kSaved);
    ASSERT_TRUE(first.menu);
    EXPECT_EQ(*first.menu, ReadRadioMenu(m_game.Path()).file);
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path(), first.menu).message, kSaved);
    EXPECT_EQ(test::ReadBytes(m_game.Path() / "shared.menu"), RenderRadioMenu(MenuChoices{}));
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
    // What a save of other choices killed before its rename leaves.
    m_game.WriteFile(dead.lexically_relative(m_game.Path()), RenderRadioMenu(MenuChoices{}));
    const int held = open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dead));
    close(held);
}

// A save killed between exchanging the menu for its new file and exchanging
// them back leaves under the temporary name what an editor wrote in that
// moment, and a save of the player's own bytes is never what is there. The
// next start, or the next save where it appeared after the start, keeps it
// through the copies' loop (an earlier copy of the same bytes counts, another
// takes the next number), says where, and only then removes it.
TEST_F(PosixSave, KeepsWhatAnotherProgramLeftUnderATemporaryName) {
    const fs::path ui = fs::path("base") / "mp" / "ui";
    const fs::path leftover = ui / "ingame_radio.menu.varnholt-9.tmp";
    const std::string editors = RenderRadioMenu(kChoices) + "// tuned by hand\n";
    const std::string handMade = "menuDef { name radio }\r\n";
    const fs::path bak = fs::path(kMenu) += ".bak";
    const fs::path secondBak = fs::path(kMenu) += ".2.bak";
    const auto keptAs = [](const fs::path &copy) {
        return std::string(menu_format::kLeftoverKeptAs) + copy.string() + ".";
    };
    const auto oldKeptAs = [](const fs::path &copy) {
        return "\nThe old menu was kept as " + copy.string() + ".";
    };
    const struct {
        const char *name;
        std::optional<std::string> menu;
        std::optional<std::string> earlierCopy; // at .bak
        // The leftover's copy, and what the OK says of the old menu, when the
        // leftover is found at the start, and when only at the OK.
        fs::path copyAtStart;
        std::string toldAtStart;
        fs::path copyAtOk;
        std::string toldAtOk;
    } cases[] = {
        {"no_copy_yet", RenderRadioMenu(MenuChoices{}), std::nullopt, bak, "", bak, ""},
        {"same_bytes_kept_already", RenderRadioMenu(MenuChoices{}), editors, bak, "", bak, ""},
        {"another_copy_there", RenderRadioMenu(MenuChoices{}), "an older copy", secondBak, "",
         secondBak, ""},
        {"no_menu_yet", std::nullopt, std::nullopt, bak, "", bak, ""},
        {"hand_made_menu_kept_too", handMade, std::nullopt, bak, oldKeptAs(secondBak), secondBak,
         oldKeptAs(bak)},
    };
    for (const auto &c : cases) {
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atStart ? ", found at the start" : ", at the OK"));
            test::TestFolder game;
            game.AddGameExecutable();
            if (c.menu) {
                game.WriteFile(kMenu, *c.menu);
            } else {
                fs::create_directories(game.Path() / ui);
            }
            if (c.earlierCopy) {
                game.WriteFile(bak, *c.earlierCopy);
            }
            if (atStart) {
                game.WriteFile(leftover, editors);
            }
            const LoadedMenu start = ReadRadioMenu(game.Path());
            if (atStart) {
                EXPECT_EQ(start.problem, keptAs(c.copyAtStart));
                EXPECT_FALSE(fs::exists(game.Path() / leftover));
            } else {
                EXPECT_EQ(start.problem, std::nullopt);
                game.WriteFile(leftover, editors);
            }

            const SaveOutcome ok = WriteRadioMenu(kChoices, game.Path(), start.file);
            EXPECT_EQ(ok.result, SaveOutcome::Result::Saved);
            EXPECT_EQ(ok.message,
                      atStart ? std::string(kSaved) + c.toldAtStart
                              : std::string(kSaved) + c.toldAtOk + "\n" + keptAs(c.copyAtOk));
            EXPECT_EQ(test::ReadBytes(game.Path() / (atStart ? c.copyAtStart : c.copyAtOk)),
                      editors);
            EXPECT_FALSE(fs::exists(game.Path() / leftover));
            EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), RenderRadioMenu(kChoices));
        }
    }
}

// A save killed while it wrote its new menu leaves the first pages of it under
// the temporary name (a kill stops a write between pages): the next start and
// the next save remove that without a word. The same length of anything else
// is kept, as is a cut at any other length.
TEST_F(PosixSave, TheFirstPagesOfANewMenuAreTheSavesOwn) {
    const std::string withPanel = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {9, 2, 13, 4, 25, 6, 17, 8, 9, 30}, false});
    const std::string plain =
        RenderRadioMenu(MenuChoices{CatalogueKind::Default, {5, 4, 3, 2, 1, 0, 7, 8, 9, 10}, true});
    ASSERT_GT(withPanel.size(), 4096u);
    ASSERT_GT(plain.size(), 4096u);
    std::string changed = plain.substr(0, 4096);
    changed[4000] = changed[4000] == 'x' ? 'y' : 'x';
    const struct {
        const char *name;
        std::string left;
        bool kept;
    } cases[] = {
        {"one_page_of_a_menu", plain.substr(0, 4096), false},
        {"one_page_of_a_menu_with_the_panel", withPanel.substr(0, 4096), false},
        {"one_page_with_a_byte_changed", changed, true},
        {"a_menu_cut_elsewhere", plain.substr(0, 4095), true},
        {"a_page_of_anything_else", std::string(4096, 'x'), true},
    };
    const fs::path leftover = fs::path(kMenu).parent_path() / "ingame_radio.menu.varnholt-5.tmp";
    const fs::path copy = fs::path(kMenu) += ".bak";
    for (const auto &c : cases) {
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atStart ? ", at the start" : ", at the OK"));
            test::TestFolder game;
            game.AddGameExecutable();
            game.WriteFile(kMenu, kOldMenu);
            if (atStart) {
                game.WriteFile(leftover, c.left);
            }
            const LoadedMenu start = ReadRadioMenu(game.Path());
            if (!atStart) {
                game.WriteFile(leftover, c.left);
            }
            const SaveOutcome ok = WriteRadioMenu(kChoices, game.Path(), start.file);
            const std::string told =
                std::string(menu_format::kLeftoverKeptAs) + copy.string() + ".";
            EXPECT_EQ(start.problem,
                      c.kept && atStart ? std::optional<std::string>(told) : std::nullopt);
            EXPECT_EQ(ok.message,
                      std::string(kSaved) + (c.kept && !atStart ? "\n" + told : std::string()));
            EXPECT_EQ(fs::exists(game.Path() / copy), c.kept);
            EXPECT_FALSE(fs::exists(game.Path() / leftover));
        }
    }
}

// The look beside the menu is the start's: a later read of the same run (the
// window loading the menu again) does not list the folder again, and what
// appeared meanwhile waits for the saves or the next start.
TEST_F(PosixSave, OnlyTheFirstReadOfARunLooksBesideTheMenu) {
    m_game.WriteFile(kMenu, kOldMenu);
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt);
    const fs::path leftover = fs::path(kMenu).parent_path() / "ingame_radio.menu.varnholt-8.tmp";
    m_game.WriteFile(leftover, "// another program's\n");

    EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt);
    EXPECT_TRUE(fs::exists(m_game.Path() / leftover));
}

// What a save killed before it wrote leaves, an empty file, is never kept as a
// copy at a start, whatever the policy says of an empty file.
TEST_F(PosixSave, TheStartNeverKeepsAnEmptyLeftover) {
    const fs::path ui = fs::path(kMenu).parent_path();
    m_game.WriteFile(kMenu, "the menu");
    m_game.WriteFile(ui / "ingame_radio.menu.varnholt-1.tmp", "");
    m_game.WriteFile(ui / "ingame_radio.menu.varnholt-2.tmp", "another program's");
    const auto always = [](std::string_view) { return true; };

    EXPECT_EQ(ReadFileBelow(m_game.Path(), kMenu, 64, always).keptLeftovers,
              std::vector<fs::path>{fs::path(kMenu) += ".bak"});
    EXPECT_TRUE(fs::exists(m_game.Path() / ui / "ingame_radio.menu.varnholt-1.tmp"));
    EXPECT_FALSE(fs::exists(m_game.Path() / ui / "ingame_radio.menu.varnholt-2.tmp"));
}

// The start keeps only what may be another program's work: a leftover that is
// empty, holds a menu of this program's or the menu as it stands, a copy cut
// short, or one that a save still running holds, stays for the saves to deal
// with, and the start says nothing of it.
TEST_F(PosixSave, TheStartKeepsOnlyALeftoverThatMayBeAnotherProgramsWork) {
    const std::string handMade = "menuDef { name radio }\r\n";
    const struct {
        const char *name;
        std::string menu;
        std::string left;
        bool held;
        const char *leftName = "ingame_radio.menu.varnholt-4.tmp";
    } cases[] = {
        {"empty", handMade, "", false},
        {"this_programs_menu", handMade, RenderRadioMenu(kChoices), false},
        {"the_menu_as_it_stands", handMade, handMade, false},
        {"held_by_a_live_save", RenderRadioMenu(MenuChoices{}), handMade, true},
        {"a_copy_cut_short", handMade, handMade.substr(0, 10), false,
         "ingame_radio.menu.bak.varnholt-4.tmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path leftover = fs::path(kMenu).parent_path() / c.leftName;
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, c.menu);
        game.WriteFile(leftover, c.left);
        const int holder = open((game.Path() / leftover).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_TRUE(!c.held || flock(holder, LOCK_EX) == 0);
        const std::string before = game.Snapshot();

        EXPECT_EQ(ReadRadioMenu(game.Path()).problem, std::nullopt);
        EXPECT_EQ(game.Snapshot(), before);
        close(holder);
    }
}

// A start that both undoes a save cut short and keeps a leftover says both.
TEST_F(PosixSave, AStartThatDidSeveralThingsSaysEach) {
    const std::string oldMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false});
    const std::string newMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, true});
    std::string torn = oldMenu;
    torn.replace(0, 4096, newMenu.substr(0, 4096));
    ASSERT_NE(torn, oldMenu) << "the premise: torn";
    m_game.WriteFile(kMenu, oldMenu);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), oldMenu, newMenu), std::nullopt);
    WriteBytesTo(Menu(), torn);
    m_game.WriteFile(fs::path(kMenu).parent_path() / "ingame_radio.menu.varnholt-3.tmp",
                     "// another program's\n");

    EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem,
              "A save of " + kMenu.string() +
                  " was cut short and left it damaged, so the menu it replaced was put back.\n" +
                  std::string(menu_format::kLeftoverKeptAs) + (fs::path(kMenu) += ".bak").string() +
                  ".");
}

// Only a leftover that is provably a save's own is removed outright: one that
// is empty, holds exactly the bytes just placed, or holds what the policy says
// needs no copy. Any other is removed only once a copy of it is kept; one that
// cannot be kept (every copy's number taken, or too large to read whole)
// stays.
TEST_F(PosixSave, RemovesALeftoverOutrightOnlyWhenItIsTheSavesOwn) {
    const fs::path leftover = fs::path(kMenu).parent_path() / "ingame_radio.menu.varnholt-3.tmp";
    const fs::path firstCopy = fs::path(kMenu) += ".bak";
    const fs::path lastCopy = fs::path(kMenu) += ".1000.bak";
    const struct {
        const char *name;
        std::string bytes;
        bool lastCopyTaken;
        bool removed;
        bool copied;
    } cases[] = {
        {"empty", "", false, true, false},
        {"the_new_bytes", "the new menu", false, true, false},
        {"needing_no_copy", "a save's own", false, true, false},
        {"anything_else", "the new menu, edited", false, true, true},
        {"every_number_taken", "the new menu, edited", true, false, false},
        {"too_large_to_read", std::string(100, 'x'), false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestFolder game;
        game.WriteFile(kMenu, "the old menu");
        game.WriteFile(leftover, c.bytes);
        if (c.lastCopyTaken) {
            game.WriteFile(lastCopy, "an older copy");
        }
        ReplacePolicy policy;
        policy.keepCopyFirst = [](std::string_view bytes) {
            return bytes != "a save's own" && bytes != "the old menu";
        };
        policy.largestFile = 64;

        const ReplaceOutcome outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", policy);
        EXPECT_TRUE(outcome.Replaced());
        EXPECT_EQ(fs::exists(game.Path() / leftover), !c.removed);
        if (c.copied) {
            EXPECT_EQ(outcome.keptLeftovers, std::vector<fs::path>{firstCopy});
            EXPECT_EQ(test::ReadBytes(game.Path() / firstCopy), c.bytes);
        } else {
            EXPECT_TRUE(outcome.keptLeftovers.empty());
            EXPECT_FALSE(fs::exists(game.Path() / firstCopy));
        }
        if (!c.removed) {
            EXPECT_EQ(test::ReadBytes(game.Path() / leftover), c.bytes);
        }
    }
}

// The name of the lock file of the saves of the file at `path`, spelt out
// apart from the code: the folder's device and inode, and the file's name.
std::string LockOf(const fs::path &path) {
    const struct stat folder = StatusOf(path.parent_path());
    return std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + "-" +
           path.filename().string() + ".lock";
}

// Another save of this user's of the file at `menu`: a process of its own
// that has taken the save's turn and keeps it until Release() (a signal,
// which no other child of the test can hold up), or until the test ends.
class TurnHolder {
public:
    explicit TurnHolder(const fs::path &menu) {
        int taken[2];
        EXPECT_EQ(pipe(taken), 0);
        sigset_t release;
        sigemptyset(&release);
        sigaddset(&release, SIGUSR1);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &release, &before);
        m_holder = fork();
        EXPECT_NE(m_holder, -1);
        if (m_holder == 0) {
            close(taken[0]);
            const int folder = open(menu.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            std::optional<SaveTurn> turn;
            if (!TakeSaveTurn(folder, menu.filename(), StatusOf(menu), turn) && turn) {
                (void)!write(taken[1], "t", 1);
                int signal = 0;
                sigwait(&release, &signal);
                turn.reset();
            }
            _exit(0);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        close(taken[1]);
        char answer = 0;
        EXPECT_EQ(read(taken[0], &answer, 1), 1) << "the holder did not get the turn";
        close(taken[0]);
    }
    TurnHolder(const TurnHolder &) = delete;
    TurnHolder &operator=(const TurnHolder &) = delete;
    ~TurnHolder() { Release(); }

    // Ends the turn, as the other save does once it is done.
    void Release() {
        if (m_holder > 0) {
            kill(m_holder, SIGUSR1);
            waitpid(m_holder, nullptr, 0);
            m_holder = -1;
        }
    }

private:
    pid_t m_holder = -1;
};

// Two saves of one menu take turns: a save waits while another of this user's
// has the turn, and then saves the menu that is there by then.
TEST_F(PosixSave, ASaveWaitsWhileAnotherHasTheTurn) {
    m_game.WriteFile(kMenu, kOldMenu);
    TurnHolder other(Menu());
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        _exit(WriteRadioMenu(kChoices, m_game.Path()).message == kSaved ? 0 : 1);
    }
    usleep(300'000);
    EXPECT_EQ(test::ReadBytes(Menu()), kOldMenu) << "saved while another save had the turn";
    other.Release();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadBytes(Menu()), RenderRadioMenu(kChoices));
    EXPECT_EQ(Journals(), "") << "a lock file outlived the saves";
}

// A save killed in its turn leaves its lock file: the next save takes that
// turn as any other, and its clean-up removes the lock files no save holds,
// never one that a live save has.
TEST_F(PosixSave, TheLockFilesKilledSavesLeftAreRemovedAndLiveOnesKept) {
    m_game.WriteFile(kMenu, kOldMenu);
    m_game.WriteFile("other.menu", kOldMenu);
    const fs::path folder = m_state.Path() / "varnholt";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    WriteBytesTo(folder / LockOf(Menu()), "");    // the menu's own, left by a kill
    WriteBytesTo(folder / "1-2.lock", "");        // of a file with other names
    WriteBytesTo(folder / "1-2-x.menu.lock", ""); // of a folder since removed
    WriteBytesTo(folder / "3-4-x.menu.lock", "");
    const TurnHolder live(m_game.Path() / "other.menu");

    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_EQ(Journals(), LockOf(m_game.Path() / "other.menu") + "\n");
}

// A menu with another hard link can be reached by another name, in another
// folder: a save through either name waits for a save through the other,
// which may be overwriting the same file in place behind the same journal.
TEST_F(PosixSave, SavesThroughTwoHardLinksOfOneMenuTakeTurns) {
    m_game.WriteFile(kMenu, kOldMenu);
    fs::create_directory(m_game.Path() / "other");
    const fs::path second = m_game.Path() / "other" / "link.menu";
    fs::create_hard_link(Menu(), second);
    const TurnHolder other(second);
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              FailedMessage("it is in use by another program; close it and press OK again"));
    EXPECT_EQ(test::ReadBytes(Menu()), kOldMenu);
}

// What killed saves left beside a menu is looked for by the first save of a
// run that replaces it; a leftover that appears later in the run stays for
// the next run, and a menu in another folder has a first look of its own.
TEST_F(PosixSave, LeftoversBesideAMenuAreLookedForOnceARun) {
    const fs::path leftover = kMenu.parent_path() / "ingame_radio.menu.varnholt-5.tmp";
    m_game.WriteFile(kMenu, kOldMenu);
    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    m_game.WriteFile(leftover, "");
    ASSERT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_TRUE(fs::exists(m_game.Path() / leftover));

    test::TestFolder another;
    another.AddGameExecutable();
    another.WriteFile(kMenu, kOldMenu);
    another.WriteFile(leftover, "");
    ASSERT_EQ(WriteRadioMenu(kChoices, another.Path()).message, kSaved);
    EXPECT_FALSE(fs::exists(another.Path() / leftover));
}

// A save that finds a cut-short save in place puts the old menu back first,
// and then reads the menu at the length it has after that, not at the longer
// one the cut-short save had left.
TEST_F(PosixSave, ASaveReadsTheMenuItPutBackAtItsOwnLength) {
    const std::string newMenu = kOldMenu + std::string(4096, 'x');
    const std::string torn = newMenu.substr(0, (kOldMenu.size() / 512 + 2) * 512);
    m_game.WriteFile(kMenu, kOldMenu);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), kOldMenu, newMenu), std::nullopt);
    WriteBytesTo(Menu(), torn);

    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_EQ(test::ReadBytes(Menu()), RenderRadioMenu(kChoices));
    EXPECT_EQ(Journals(), "");
}

// The turn needs a private state folder; where there can be none, a save by
// rename goes ahead without one, and writes nothing into a folder that others
// may change.
TEST_F(PosixSave, WithoutAPrivateStateFolderASaveByRenameGoesAheadWithoutATurn) {
    const fs::path folder = m_state.Path() / "varnholt";
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "a state folder open to others" : "no state folder can be made");
        fs::remove_all(folder);
        if (open) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0777));
        } else {
            WriteBytesTo(folder, "a file in the folder's place");
        }
        m_game.WriteFile(kMenu, kOldMenu);
        EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
        EXPECT_EQ(test::ReadBytes(Menu()), RenderRadioMenu(kChoices));
        EXPECT_TRUE(open ? fs::is_empty(folder) : fs::is_regular_file(folder));
    }
}

// A user's first save finds no state folder: it makes it, private, and takes
// its turn there at once, as every later save does.
TEST_F(PosixSave, TheFirstSaveMakesTheStateFolderAndTakesItsTurnThere) {
    m_game.WriteFile(kMenu, kOldMenu);
    const struct stat menu = StatusOf(Menu());
    const fs::path folder = m_state.Path() / "varnholt";
    ASSERT_FALSE(fs::exists(folder));

    const int ui = open(Menu().parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::optional<SaveTurn> turn;
    EXPECT_FALSE(TakeSaveTurn(ui, Menu().filename(), menu, turn));
    close(ui);
    ASSERT_TRUE(turn) << "the save went ahead without a turn";
    EXPECT_EQ(StatusOf(folder).st_mode & 07777, 0700u);
    const fs::path lock = folder / LockOf(Menu());
    const int other = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0) << "no lock file for the turn";
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the turn's lock is not held";
    close(other);
    turn.reset();
    EXPECT_EQ(Journals(), "") << "the lock file outlived the turn";
}

// A save of this user's that keeps the turn far longer than a save takes is
// stuck: neither the save nor a start that has an interrupted save to undo
// waits for it for good.
TEST_F(PosixSave, AStuckSaveThatKeepsTheTurnEndsTheWait) {
    m_game.WriteFile(kMenu, kOldMenu);
    TurnHolder stuck(Menu());
    const std::string before = m_game.Listing();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              FailedMessage("it is in use by another program; close it and press OK again"));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A generous bound around the two seconds the wait is meant to take.
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(m_game.Listing(), before);

    const std::string newMenu = RenderRadioMenu(kChoices);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), kOldMenu, newMenu), std::nullopt);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    EXPECT_EQ(loaded.problem, "Could not read " + kMenu.string() +
                                  ": it is in use by another program; close it and start "
                                  "Varnholt again.\nThe lists start without choices.");
    stuck.Release();
    EXPECT_NE(Journals().find(".journal"), std::string::npos)
        << "the journal stays for a start that can take the turn";
}

// Anyone who may read the menu may lock it (an flock needs only a descriptor
// for reading, as does a read lock): no such lock, kept for as long as its
// holder likes, holds up a save or a start with an interrupted save to undo.
// Another user's lock is the same to the kernel; tests/faults holds one as
// another user.
TEST_F(PosixSave, ALockOnTheMenuHoldsUpNoSave) {
    struct Case {
        const char *name;
        std::function<bool(int)> lock;
    };
    const auto recordLock = [](int command) {
        return [command](int file) {
            struct flock range {};
            range.l_type = F_RDLCK;
            range.l_whence = SEEK_SET;
            return fcntl(file, command, &range) == 0;
        };
    };
    const Case cases[] = {
        {"exclusive_flock", [](int file) { return flock(file, LOCK_EX) == 0; }},
        {"shared_flock", [](int file) { return flock(file, LOCK_SH) == 0; }},
        {"read_lock", recordLock(F_SETLK)},
        {"read_lock_of_the_open_file", recordLock(F_OFD_SETLK)},
    };
    for (const Case &held : cases) {
        SCOPED_TRACE(held.name);
        m_game.WriteFile(kMenu, kOldMenu);
        const int reader = open(Menu().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ASSERT_TRUE(held.lock(reader));

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.5) << "the save waited out the lock";
        EXPECT_EQ(test::ReadBytes(Menu()), RenderRadioMenu(kChoices));

        // A start that finds a journal puts the old menu back all the same.
        const std::string oldMenu = RenderRadioMenu(MenuChoices{});
        const std::string torn = kOldMenu.substr(0, 1024) + oldMenu.substr(1024);
        m_game.WriteFile(kMenu, oldMenu);
        const int again = open(Menu().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(again, 0);
        ASSERT_TRUE(held.lock(again));
        ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), oldMenu, kOldMenu), std::nullopt);
        {
            std::fstream menu(Menu(), std::ios::binary | std::ios::in | std::ios::out);
            menu.write(torn.data(), static_cast<std::streamsize>(torn.size()));
        }
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EXPECT_EQ(loaded.problem, std::nullopt);
        EXPECT_EQ(test::ReadBytes(Menu()), oldMenu) << "the cut-short save was not undone";
        EXPECT_EQ(Journals(), "");
        close(again);
        close(reader);
    }
}

// A program that locks the menu for the moment it writes it: holds the lock
// from the start, writes `bytes` over the menu a little later, then lets go.
class BrieflyLockingEditor {
public:
    BrieflyLockingEditor(const fs::path &menu, std::string bytes)
        : m_file(open(menu.c_str(), O_RDWR | O_CLOEXEC)) {
        EXPECT_GE(m_file, 0);
        EXPECT_EQ(flock(m_file, LOCK_EX), 0);
        m_writer = std::thread([this, bytes = std::move(bytes)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(ftruncate(m_file, 0), 0);
            EXPECT_EQ(pwrite(m_file, bytes.data(), bytes.size(), 0),
                      static_cast<ssize_t>(bytes.size()));
            EXPECT_EQ(flock(m_file, LOCK_UN), 0);
        });
    }
    BrieflyLockingEditor(const BrieflyLockingEditor &) = delete;
    BrieflyLockingEditor &operator=(const BrieflyLockingEditor &) = delete;
    ~BrieflyLockingEditor() {
        m_writer.join();
        close(m_file);
    }

private:
    int m_file;
    std::thread m_writer;
};

// Such a program gets its turn: a save waits for the lock to come free, finds
// the edit and asks; a start with an interrupted save to undo finds the edit
// instead of putting the old menu back under it.
TEST_F(PosixSave, AProgramThatLocksTheMenuWhileItWritesGetsItsTurn) {
    const std::string edited = "// edited while locked\r\nmenuDef { name radio }\r\n";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "save_in_place" : "save_by_rename");
        fs::remove_all(m_game.Path() / "base");
        m_game.WriteFile(kMenu, kOldMenu);
        if (inPlace) {
            fs::create_hard_link(Menu(), m_game.Path() / "base" / "shared.menu");
        }
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        SaveOutcome outcome;
        {
            const BrieflyLockingEditor editor(Menu(), edited);
            outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        }
        EXPECT_EQ(outcome.result, SaveOutcome::Result::MenuChanged) << outcome.message;
        EXPECT_EQ(test::ReadBytes(Menu()), edited);
    }

    SCOPED_TRACE("start");
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    m_game.WriteFile(kMenu, oldMenu);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), oldMenu, kOldMenu), std::nullopt);
    WriteBytesTo(Menu(), kOldMenu.substr(0, 1024) + oldMenu.substr(1024));
    LoadedMenu loaded;
    {
        const BrieflyLockingEditor editor(Menu(), edited);
        loaded = ReadRadioMenu(m_game.Path());
    }
    EXPECT_EQ(loaded.problem,
              "A save of " + kMenu.string() + std::string(menu_format::kJournalDropped));
    EXPECT_EQ(loaded.file.bytes, edited);
    EXPECT_EQ(test::ReadBytes(Menu()), edited);
    EXPECT_EQ(Journals(), "");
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

// What a start does with a journal over what it finds in the menu.
enum class Then { Kept, Restored, Dropped };
struct LeftCase {
    const char *name;
    std::string left;
    Then then;
};

constexpr std::string_view kDroppedMessage =
    " had been cut short, but the menu was changed since, so it was kept as it is and that save "
    "was not undone.";

// A save in place killed half way leaves a journal. The old menu goes back
// only over what that save could have left: the old bytes with the new ones
// written over a beginning of them or over some of their sectors (a killed
// write stops at a page, a power cut at a sector), or the new bytes not yet
// cut to length. Any other menu stays, and the player hears that the journal
// was dropped.
void PosixSave::ExpectStartsAfter(const std::string &oldMenu, const std::string &newMenu,
                                  const LeftCase &left) {
    SCOPED_TRACE(left.name);
    if (left.then == Then::Restored) {
        ASSERT_NE(left.left, oldMenu) << "the premise: torn";
    }
    m_game.WriteFile(kMenu, oldMenu);
    const struct stat status = StatusOf(Menu());
    ASSERT_EQ(WriteJournal(status, Menu(), oldMenu, newMenu), std::nullopt);
    // Overwritten in place, as the save does: the same file.
    const int file = open(Menu().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, left.left.data(), left.left.size()),
              static_cast<ssize_t>(left.left.size()));
    close(file);

    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EXPECT_TRUE(test::ReadBytes(Menu()) == (left.then == Then::Restored ? oldMenu : left.left))
        << "the menu was " << (left.then == Then::Restored ? "not put back" : "changed");
    switch (left.then) {
    case Then::Kept:
        EXPECT_EQ(loaded.problem, std::nullopt);
        break;
    case Then::Restored:
        EXPECT_EQ(loaded.problem, "A save of " + kMenu.string() +
                                      " was cut short and left it damaged, so the menu it "
                                      "replaced was put back.");
        break;
    case Then::Dropped:
        EXPECT_EQ(loaded.problem, "A save of " + kMenu.string() + std::string(kDroppedMessage));
        break;
    }
    EXPECT_EQ(Journals(), "");
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt) << "said only once";
}

// A save that shortens the menu cuts it to length only once every new byte is
// written, and a truncate is whole or not at all: only the old size, or the
// new one, can be torn.
TEST_F(PosixSave, AJournalOfAShorterMenuIsAppliedOnlyToWhatTheCutShortSaveLeft) {
    // With the panel, the old menu is longer than the new one.
    const std::string oldMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false});
    const std::string newMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, true});
    ASSERT_GT(oldMenu.size(), newMenu.size());
    ASSERT_GT(newMenu.size(), 3 * 512u);
    const auto over = [&](std::size_t from, std::size_t to) {
        std::string bytes = oldMenu;
        bytes.replace(from, to - from, newMenu.substr(from, to - from));
        return bytes;
    };
    std::string handEdited = oldMenu;
    handEdited.insert(0, "// my own menu, hands off\r\n");
    // The new bytes, then an edit where the rest of their last sector should
    // still hold the old bytes not yet cut off, then the old bytes' end.
    std::string newThenEdited = oldMenu;
    newThenEdited.replace(0, newMenu.size(), newMenu);
    ASSERT_NE(newMenu.size() % 512, 0u);
    ASSERT_LE(newMenu.size() % 512 + 5, 512u);
    newThenEdited.replace(newMenu.size(), 5, "EDIT!");
    // Its last line removed in an editor, as from the old menu or from a torn
    // one after a kill.
    const auto lastLineRemoved = [](std::string bytes) {
        bytes.resize(bytes.rfind("\r\n", bytes.size() - 3) + 2);
        return bytes;
    };
    const LeftCase cases[] = {
        {"torn_after_one_page", over(0, 4096), Then::Restored},
        {"torn_after_three_sectors", over(0, 1536), Then::Restored},
        {"torn_second_sector_only_power_cut", over(512, 1024), Then::Restored},
        {"cut_short_new_bytes_not_cut_to_length", over(0, newMenu.size()), Then::Restored},
        {"cut_to_length_before_a_sector_reached_the_disk",
         over(0, newMenu.size())
             .replace(512, 512, oldMenu.substr(512, 512))
             .substr(0, newMenu.size()),
         Then::Restored},
        {"old", oldMenu, Then::Kept},
        {"new", newMenu, Then::Kept},
        {"another_programs_whole_menu", handEdited, Then::Dropped},
        {"new_bytes_then_an_edit_in_their_last_sector", newThenEdited, Then::Dropped},
        {"the_old_menu_with_its_last_line_removed", lastLineRemoved(oldMenu), Then::Dropped},
        {"torn_then_its_last_line_removed", lastLineRemoved(over(0, 1536)), Then::Dropped},
        {"this_programs_menu_with_the_panel", RenderRadioMenu(MenuChoices{}), Then::Dropped},
        {"this_programs_menu_without_the_panel",
         RenderRadioMenu(MenuChoices{CatalogueKind::Default, {}, true}), Then::Dropped},
        {"empty", "", Then::Dropped},
    };
    for (const LeftCase &left : cases) {
        ExpectStartsAfter(oldMenu, newMenu, left);
    }
}

// A save that lengthens the menu may stop at any size between the two; a power
// cut can leave sectors beyond the old end allocated but never written, as
// zeros (XFS and others do), and those count as not yet written.
TEST_F(PosixSave, AJournalOfALongerMenuPutsBackWhatAPowerCutLeft) {
    const std::string oldMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, true});
    const std::string newMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false});
    ASSERT_LT(oldMenu.size(), newMenu.size());
    ASSERT_GT(oldMenu.size(), 3 * 512u);
    // The old bytes, then zeros to the new size, with the new bytes over
    // [from, to).
    const auto over = [&](std::size_t from, std::size_t to) {
        std::string bytes = oldMenu;
        bytes.resize(newMenu.size(), '\0');
        bytes.replace(from, to - from, newMenu.substr(from, to - from));
        return bytes;
    };
    const std::size_t oldEndSector = oldMenu.size() / 512 * 512;
    std::string zerosWithinTheOldMenu = over(0, 1024);
    zerosWithinTheOldMenu.replace(1024, 512, std::string(512, '\0'));
    const LeftCase cases[] = {
        {"nothing_written_but_the_length", over(0, 0), Then::Restored},
        {"first_sectors_written", over(0, 1024), Then::Restored},
        {"all_but_the_sectors_past_the_old_end", over(0, oldEndSector), Then::Restored},
        {"only_the_sectors_past_the_old_end", over(oldEndSector, newMenu.size()), Then::Restored},
        {"killed_at_a_page", newMenu.substr(0, 4096) + oldMenu.substr(4096), Then::Restored},
        {"old", oldMenu, Then::Kept},
        {"new", newMenu, Then::Kept},
        {"zeros_where_the_old_menu_had_bytes", zerosWithinTheOldMenu, Then::Dropped},
        {"the_old_menu_with_a_line_added", oldMenu + "// mine\r\n", Then::Dropped},
        {"longer_than_the_new_menu", over(0, 0) + std::string(512, '\0'), Then::Dropped},
    };
    for (const LeftCase &left : cases) {
        ExpectStartsAfter(oldMenu, newMenu, left);
    }
}

// At a save, a journal over a menu changed since is dropped the same
// way, and the confirmation says so.
TEST_F(PosixSave, ASaveDropsAJournalOverAMenuWrittenWholeSince) {
    m_game.WriteFile(kMenu, "a menu written by hand since\n");
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), kOldMenu, RenderRadioMenu(kChoices)),
              std::nullopt);
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              std::string(kSaved) + "\nThe old menu was kept as " + kMenu.string() +
                  ".bak.\nAn earlier save" + std::string(kDroppedMessage));
    EXPECT_EQ(test::ReadBytes(m_game.Path() / (kMenu.string() + ".bak")),
              "a menu written by hand since\n");
    EXPECT_EQ(Journals(), "");
}

// The journal knows the menu by its device and inode: a game folder renamed
// between the crash and the next start, or a link to it aimed elsewhere, or a
// line break in the folder's name, still finds it and puts the old menu back.
TEST_F(PosixSave, AJournalFindsItsMenuWhateverItsPathBecame) {
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    const std::string newMenu = RenderRadioMenu(kChoices);
    const std::string torn = newMenu.substr(0, 1024) + oldMenu.substr(1024);
    struct Case {
        const char *name;
        const char *folderAtTheSave;
        const char *folderAtTheStart;
    };
    const Case cases[] = {
        {"renamed", "SoF2", "SoF2 renamed"},
        {"line_break_in_the_name", "So\nF2", "So\nF2"},
        {"reached_through_a_link", "link", "SoF2"},
    };
    for (const Case &moved : cases) {
        SCOPED_TRACE(moved.name);
        test::TestFolder place;
        const fs::path real = place.Path() / "real";
        fs::create_directory(real);
        std::FILE *exe = std::fopen((real / "SoF2MP.exe").c_str(), "wb");
        ASSERT_NE(exe, nullptr);
        std::fclose(exe);
        fs::create_directories(real / kMenu.parent_path());
        WriteBytesTo(real / kMenu, oldMenu);
        const std::string atSave = moved.folderAtTheSave;
        const fs::path saveFolder = place.Path() / atSave;
        if (atSave == "link") {
            fs::create_directory_symlink(real, saveFolder);
        } else {
            fs::rename(real, saveFolder);
        }
        ASSERT_EQ(WriteJournal(StatusOf(saveFolder / kMenu), saveFolder / kMenu, oldMenu, newMenu),
                  std::nullopt);
        WriteBytesTo(saveFolder / kMenu, torn);
        const fs::path startFolder = place.Path() / moved.folderAtTheStart;
        if (atSave == "link") {
            fs::remove(saveFolder);
            fs::create_directory_symlink(place.Path(), saveFolder); // aimed elsewhere
            fs::rename(real, startFolder);
        } else if (startFolder != saveFolder) {
            fs::rename(saveFolder, startFolder);
        }

        EXPECT_TRUE(ReadRadioMenu(startFolder).problem.has_value());
        EXPECT_EQ(test::ReadBytes(startFolder / kMenu), oldMenu);
        EXPECT_EQ(Journals(), "");
    }
}

// A journal is named after its menu's device and inode: a save in place of a
// menu on another drive with the same inode number keeps its own journal,
// and the first menu's journal stays to put it right.
TEST_F(PosixSave, AJournalIsKnownByTheDriveAsWellAsTheInode) {
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    const std::string newMenu = RenderRadioMenu(kChoices);
    const std::string torn = newMenu.substr(0, 1024) + oldMenu.substr(1024);
    m_game.WriteFile(kMenu, oldMenu);
    const struct stat menu = StatusOf(Menu());
    ASSERT_EQ(WriteJournal(menu, Menu(), oldMenu, newMenu), std::nullopt);
    WriteBytesTo(Menu(), torn);

    struct stat elsewhere = menu;
    elsewhere.st_dev = menu.st_dev + 1;
    ASSERT_EQ(WriteJournal(elsewhere, "/media/other/menu", "other old", "other new"), std::nullopt);
    RemoveJournal(elsewhere);
    EXPECT_TRUE(HasJournal(menu));

    EXPECT_TRUE(ReadRadioMenu(m_game.Path()).problem.has_value());
    EXPECT_EQ(test::ReadBytes(Menu()), oldMenu);
}

// The journal names its file only as a hint: one that names another path but
// this file's device and inode is this file's, and still applied only to what
// the cut-short save could have left.
TEST_F(PosixSave, AJournalForAnotherPathIsNotApplied) {
    m_game.WriteFile(kMenu, "something else entirely");
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), m_game.Path() / "elsewhere.menu", kOldMenu,
                           RenderRadioMenu(kChoices)),
              std::nullopt);
    (void)ReadRadioMenu(m_game.Path());
    EXPECT_EQ(test::ReadBytes(Menu()), "something else entirely");
}

// The largest file a journal is kept for, old and new alike: its journal,
// which also holds the path and a digest of each of the new bytes' sectors,
// is read back whole and the torn file put right.
TEST_F(PosixSave, AJournalOfTheLargestFileIsReadBack) {
    const std::string oldBytes(kLargestJournalledFile, 'o');
    const std::string newBytes(kLargestJournalledFile, 'n');
    const std::string torn = newBytes.substr(0, 4096) + oldBytes.substr(4096);
    m_game.WriteFile(kMenu, oldBytes);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), oldBytes, newBytes), std::nullopt);
    WriteBytesTo(Menu(), torn);

    const ReadOutcome read = ReadFileBelow(m_game.Path(), kMenu, 2 * kLargestJournalledFile);
    EXPECT_TRUE(read.restored);
    EXPECT_TRUE(test::ReadBytes(Menu()) == oldBytes) << "the torn file was left";
    EXPECT_EQ(Journals(), "");

    // A journal too long to be read back is never written: the save in place
    // refuses instead of relying on it.
    const std::string tooLarge(2 * kLargestJournalledFile, 'o');
    const std::optional<std::string> refused =
        WriteJournal(StatusOf(Menu()), Menu(), tooLarge, newBytes);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("too large"), std::string::npos) << *refused;
    EXPECT_EQ(Journals(), "");
}

// The state folder holds the menu's old bytes: it is made private, and a
// journal is applied or written only in a folder that is this user's own,
// private and no link, and only from a journal of this user's.
TEST_F(PosixSave, TheJournalsFolderIsPrivateAndOnlyItsOwnIsTrusted) {
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    const std::string newMenu = RenderRadioMenu(kChoices);
    const std::string torn = newMenu.substr(0, 1024) + oldMenu.substr(1024);
    m_game.WriteFile(kMenu, oldMenu);
    ASSERT_EQ(WriteJournal(StatusOf(Menu()), Menu(), oldMenu, newMenu), std::nullopt);
    const fs::path folder = m_state.Path() / "varnholt";
    EXPECT_EQ(StatusOf(folder).st_mode & 07777, 0700u);
    const fs::path journal = *fs::directory_iterator(folder);
    EXPECT_EQ(StatusOf(journal).st_mode & 07777, 0600u);

    struct Case {
        const char *name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"folder_open_to_others", [&] { fs::permissions(folder, fs::perms(0777)); }},
        {"folder_the_group_may_read", [&] { fs::permissions(folder, fs::perms(0750)); }},
        {"folder_others_may_enter", [&] { fs::permissions(folder, fs::perms(0701)); }},
        {"folder_of_another_user",
         [&] {
             // Only root gives a folder away; elsewhere the folder stays the
             // player's, and this case is the plain one.
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
             } else {
                 fs::permissions(folder, fs::perms(0777));
             }
         }},
        {"folder_a_link",
         [&] {
             fs::rename(folder, m_state.Path() / "real");
             fs::create_directory_symlink(m_state.Path() / "real", folder);
         }},
        {"journal_open_to_others", [&] { fs::permissions(journal, fs::perms(0644)); }},
        {"journal_with_another_name",
         [&] { fs::create_hard_link(journal, m_state.Path() / "second"); }},
        {"journal_a_link",
         [&] {
             fs::rename(journal, m_state.Path() / "planted");
             fs::create_symlink(m_state.Path() / "planted", journal);
         }},
    };
    const std::string journalBytes = test::ReadBytes(journal);
    for (const Case &planted : cases) {
        SCOPED_TRACE(planted.name);
        fs::remove_all(folder);
        fs::remove_all(m_state.Path() / "real");
        fs::remove_all(m_state.Path() / "planted");
        fs::remove_all(m_state.Path() / "second");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0700));
        WriteBytesTo(journal, journalBytes);
        fs::permissions(journal, fs::perms(0600));
        m_game.WriteFile(kMenu, torn);
        planted.plant();

        EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt);
        EXPECT_EQ(test::ReadBytes(Menu()), torn) << "never applied";
    }
    // And no journal is written into a folder that is not private: the save
    // in place refuses instead.
    fs::remove_all(folder);
    fs::remove_all(m_state.Path() / "real");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0777));
    m_game.WriteFile(kMenu, kOldMenu);
    fs::create_directory(m_game.Path() / "other");
    fs::create_hard_link(Menu(), m_game.Path() / "other" / "link.menu");
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message,
              FailedMessage("its old contents could not be kept in " + folder.string() +
                            " for a save in place (the folder is not private)"));
    EXPECT_EQ(test::ReadBytes(Menu()), kOldMenu);
    EXPECT_TRUE(fs::is_empty(folder));
}

// Names of what the clean-up of leftovers and the check for an existing copy
// opened in the menu's folder, as a watcher there sees them.
std::vector<std::string> OpenedDuring(const fs::path &folder, const std::function<void()> &run) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    run();
    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0) {
                opened.emplace_back(event->name);
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return opened;
}

// Opening a FIFO releases a writer waiting on it, and opening a device has
// effects of its own: what is named like a leftover or like the copy is looked
// at first, and opened only when it is a regular file.
TEST_F(PosixSave, WhatIsNamedLikeALeftoverOrTheCopyIsOpenedOnlyWhenRegular) {
    const fs::path ui = Menu().parent_path();
    struct Case {
        const char *name;
        const char *menu;
        const char *planted;
        bool device;
    };
    const Case cases[] = {
        {"fifo_like_a_leftover", "\t\t\t\texec \"cmd vsay_team grenade\"\r\n",
         "ingame_radio.menu.varnholt-42.tmp", false},
        {"fifo_like_the_copy", "a hand-made menu\n", "ingame_radio.menu.bak", false},
        {"device_like_a_leftover", "\t\t\t\texec \"cmd vsay_team grenade\"\r\n",
         "ingame_radio.menu.varnholt-43.tmp", true},
        {"device_like_the_copy", "a hand-made menu\n", "ingame_radio.menu.bak", true},
    };
    for (const Case &planted : cases) {
        SCOPED_TRACE(planted.name);
        fs::remove_all(m_game.Path() / "base");
        m_game.WriteFile(kMenu, planted.menu);
        const fs::path path = ui / planted.planted;
        if (planted.device) {
            if (geteuid() != 0) {
                continue; // only root makes device nodes
            }
            ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); // a null device
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        }
        const std::vector<std::string> opened =
            OpenedDuring(ui, [&] { (void)WriteRadioMenu(kChoices, m_game.Path()); });
        EXPECT_EQ(std::count(opened.begin(), opened.end(), planted.planted), 0);
        EXPECT_FALSE(fs::is_regular_file(path));
    }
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
