// Another program that takes no lock (a text editor) writing the menu at the
// exact moment of a save where it would be lost unseen: after the new file is
// flushed, just before the exchange, while the journal of a save in place is
// written, between that save's write and its truncate, and once the
// new menu is on disk; and a save killed (its process ends) while it writes a
// copy, or after such an edit before it can undo its exchange. The program is
// linked with the C library's fsync,
// ftruncate, linkat, pwrite and renameat2 wrapped (-Wl,--wrap): a wrapper makes the
// edit at the moment a test names and passes every call through.
#include "MenuFormat.h"
#include "MenuScript.h"
#include "ReadFileBelow.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The moments at which the edit can be made.
enum class Moment {
    None,
    NewFileFlushed, // the temporary file's flush to disk has returned
    BeforeExchange, // renameat2(RENAME_EXCHANGE) is about to run
    JournalFlushed, // the journal of a save in place is on disk
    InPlaceWritten, // the save in place has written, not yet cut to length
    FolderFlushed,  // the renamed menu's folder is on disk
    InPlaceFlushed, // the menu written in place is on disk
    // the save in place is about to cut the menu to length, or, with nothing
    // to cut, to flush it
    BeforeCut,
    CopyFlushed,    // the temporary file of a copy being kept is flushed
    BeforeSwapBack, // a second exchange, which undoes the first, is about to run
};

Moment g_moment = Moment::None;
std::function<void()> g_edit;
// Set in a save's own process: the moment at which it ends, as a kill would
// end it, after the edit made there if any.
Moment g_killAt = Moment::None;
// The file whose flush made the moment come, while its edit runs.
int g_flushing = -1;
// Set: the file system cannot exchange names, as FAT and FUSE drives.
bool g_refuseExchange = false;
// The exchanges asked for, undone ones included.
int g_exchanges = 0;
// The flushes of files (not folders) that returned: temporary files, copies,
// journals and menus written in place.
int g_filesFlushed = 0;

// What the drive offers to put a new file where there was none.
enum class Drive {
    // Hard links (ext4 and most others).
    Links,
    // No hard links, but a rename that refuses to replace.
    ExclusiveRename,
    // Neither (FAT through FUSE).
    Neither,
};
Drive g_drive = Drive::Links;

std::string PathOf(int descriptor) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Makes the edit once, the first time its moment comes; ends the process where
// it is to be killed then.
void At(Moment moment) {
    if (g_moment == moment && g_edit) {
        g_moment = Moment::None;
        g_edit();
    }
    if (g_killAt == moment) {
        _exit(0);
    }
}

} // namespace

extern "C" int __real_fsync(int descriptor);
extern "C" ssize_t __real_pwrite(int descriptor, const void *bytes, std::size_t size, off_t offset);
extern "C" int __real_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags);

extern "C" int __real_ftruncate(int descriptor, off_t length);

extern "C" int __wrap_ftruncate(int descriptor, off_t length) {
    At(Moment::BeforeCut);
    return __real_ftruncate(descriptor, length);
}

extern "C" int __wrap_fsync(int descriptor) {
    if (PathOf(descriptor).ends_with("/ingame_radio.menu")) {
        At(Moment::BeforeCut);
    }
    const int result = __real_fsync(descriptor);
    struct stat entry {};
    if (result == 0 && fstat(descriptor, &entry) == 0) {
        const std::string path = PathOf(descriptor);
        g_filesFlushed += S_ISDIR(entry.st_mode) ? 0 : 1;
        g_flushing = descriptor;
        if (S_ISDIR(entry.st_mode) && path.ends_with("/base/mp/ui")) {
            At(Moment::FolderFlushed);
        } else if (path.find(".bak.varnholt-") != std::string::npos) {
            At(Moment::CopyFlushed);
        } else if (path.find(".varnholt-") != std::string::npos) {
            At(Moment::NewFileFlushed);
        } else if (path.find(".journal") != std::string::npos) {
            At(Moment::JournalFlushed);
        } else if (path.ends_with("/ingame_radio.menu")) {
            At(Moment::InPlaceFlushed);
        }
    }
    return result;
}

extern "C" ssize_t __wrap_pwrite(int descriptor, const void *bytes, std::size_t size,
                                 off_t offset) {
    const ssize_t written = __real_pwrite(descriptor, bytes, size, offset);
    if (PathOf(descriptor).ends_with("/ingame_radio.menu")) {
        At(Moment::InPlaceWritten);
    }
    return written;
}

extern "C" int __real_linkat(int fromFolder, const char *from, int toFolder, const char *to,
                             int flags);

extern "C" int __wrap_linkat(int fromFolder, const char *from, int toFolder, const char *to,
                             int flags) {
    if (g_drive != Drive::Links) {
        errno = EPERM;
        return -1;
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}

extern "C" int __wrap_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags) {
    if ((flags & RENAME_NOREPLACE) != 0 && g_drive == Drive::Neither) {
        errno = EINVAL;
        return -1;
    }
    if ((flags & RENAME_EXCHANGE) != 0) {
        if (g_refuseExchange) {
            errno = EINVAL;
            return -1;
        }
        ++g_exchanges;
        At(g_exchanges > 1 && g_killAt == Moment::BeforeSwapBack ? Moment::BeforeSwapBack
                                                                 : Moment::BeforeExchange);
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
const std::string kOldMenu = test::Fixture("default-all-chosen.menu");
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};
// Longer than the menu the tests save, so that the save in place cuts it.
const std::string kLongerMenu = test::Fixture("voice-manager-panel.menu");
// Shorter than the menu the tests save.
const std::string kShorterMenu = RenderRadioMenu(MenuChoices{});
// Shorter than either menu, so that a mix of it with one of them shows.
const std::string kEdited = "// edited by hand\r\nmenuDef { name radio }\r\n";

enum class Editor {
    // Opens the menu with O_TRUNC and writes it, as nano and vi's default do.
    InPlace,
    // Writes a file of its own beside the menu and renames it over the menu.
    Renaming,
};

class EditDuringSave : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    }
    void TearDown() override {
        g_moment = Moment::None;
        g_edit = nullptr;
        g_refuseExchange = false;
        g_exchanges = 0;
        g_filesFlushed = 0;
        g_drive = Drive::Links;
        unsetenv("XDG_STATE_HOME");
    }

    [[nodiscard]] fs::path Menu() const { return m_game.Path() / kMenu; }

    // A fresh menu (none when `menu` is empty), with a second hard link when
    // the save must be made in place.
    void Prepare(const std::string &menu, bool inPlace) {
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "other");
        fs::remove_all(m_state.Path() / "varnholt");
        fs::create_directories(Menu().parent_path());
        if (!menu.empty()) {
            m_game.WriteFile(kMenu, menu);
        }
        if (inPlace) {
            fs::create_directory(m_game.Path() / "other");
            fs::create_hard_link(Menu(), m_game.Path() / "other" / "link.menu");
        }
    }

    void EditAt(Moment moment, Editor editor) {
        g_moment = moment;
        const fs::path menu = Menu();
        g_edit = [menu, editor] {
            const fs::path written =
                editor == Editor::InPlace ? menu : fs::path(menu).concat(".editor~");
            const int file = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(write(file, kEdited.data(), kEdited.size()),
                      static_cast<ssize_t>(kEdited.size()));
            close(file);
            if (editor == Editor::Renaming) {
                ASSERT_EQ(std::rename(written.c_str(), menu.c_str()), 0);
            }
        };
    }

    // Nothing beside the menu but what the test put there.
    [[nodiscard]] std::string Leftovers() const {
        std::string names;
        for (const auto &entry : fs::directory_iterator(Menu().parent_path())) {
            if (entry.path().filename() != kMenu.filename()) {
                names += entry.path().filename().string() + " ";
            }
        }
        return names;
    }
    [[nodiscard]] bool JournalLeft() const {
        return m_state.Listing().find(".journal") != std::string::npos;
    }

    test::TestFolder m_game;
    test::TestFolder m_state;
};

// Whether the file holds exactly `bytes`; says only the sizes otherwise, as
// the bytes may be a long run of zeros.
testing::AssertionResult Holds(const fs::path &path, const std::string &bytes) {
    const std::string now = test::ReadBytes(path);
    if (now == bytes) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << path.filename() << " holds " << now.size()
                                       << " other bytes: " << test::FirstDifference(bytes, now);
}

const char *Named(Editor editor) {
    return editor == Editor::InPlace ? "editor_in_place" : "renaming_editor";
}

// A moment just before a save's last look, on one way of putting its file in
// place.
struct LastMoment {
    const char *name;
    Moment moment;
    bool inPlace;
    bool exchange;
};

// Runs a save of `kChoices` in a process of its own, which ends, as a kill
// ends it, once `killedAt` has come (after the edit set for that moment, if
// any); the test's own process keeps no edit. Whether the moment came.
testing::AssertionResult SaveKilledAt(Moment killedAt, const fs::path &game,
                                      const FileState &expected) {
    const pid_t save = fork();
    if (save == 0) {
        g_exchanges = 0;
        g_killAt = killedAt;
        (void)WriteRadioMenu(kChoices, game, expected);
        _exit(1);
    }
    g_moment = Moment::None;
    g_edit = nullptr;
    int status = 0;
    if (save == -1 || waitpid(save, &status, 0) != save || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return testing::AssertionFailure() << "the save never came to that moment";
    }
    return testing::AssertionSuccess();
}

// An edit that lands before the save's last look is never written over: the
// save asks, as for any menu changed since it was read, and what the editor
// wrote stays, byte for byte.
TEST_F(EditDuringSave, AnEditBeforeTheLastMomentIsNeverWrittenOver) {
    const LastMoment cases[] = {
        {"new_file_flushed", Moment::NewFileFlushed, false, true},
        {"new_file_flushed_on_a_drive_without_exchange", Moment::NewFileFlushed, false, false},
        {"just_before_the_exchange", Moment::BeforeExchange, false, true},
        {"journal_flushed", Moment::JournalFlushed, true, true},
    };
    for (const LastMoment &race : cases) {
        for (const Editor editor : {Editor::InPlace, Editor::Renaming}) {
            SCOPED_TRACE(std::string(race.name) + ", " + Named(editor));
            Prepare(kOldMenu, race.inPlace);
            const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
            g_refuseExchange = !race.exchange;
            EditAt(race.moment, editor);

            const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
            EXPECT_EQ(g_moment, Moment::None) << "the edit was never made";
            EXPECT_EQ(outcome.result, SaveOutcome::Result::MenuChanged) << outcome.message;
            EXPECT_TRUE(Holds(Menu(), kEdited));
            ASSERT_TRUE(outcome.menu);
            EXPECT_EQ(*outcome.menu, ReadRadioMenu(m_game.Path()).file);
            EXPECT_EQ(Leftovers(), "");
            EXPECT_FALSE(JournalLeft()) << "a start would put the old menu back over the edit";
            if (race.inPlace && editor == Editor::InPlace) {
                EXPECT_TRUE(Holds(m_game.Path() / "other/link.menu", kEdited));
            }
        }
    }
}

// An edit that lands once the new menu has taken the menu's place is found by
// the read back after the flush: the save says so, never "saved", what the
// editor wrote stays, and the next save asks before it replaces it.
TEST_F(EditDuringSave, AnEditAfterTheNewMenuIsInPlaceIsKeptAndSaidSo) {
    struct Case {
        const char *name;
        Moment moment;
        std::string before;
        bool inPlace;
    };
    const Case cases[] = {
        {"folder_flushed", Moment::FolderFlushed, kOldMenu, false},
        {"folder_flushed_where_there_was_no_menu", Moment::FolderFlushed, "", false},
        {"between_the_write_and_the_truncate", Moment::InPlaceWritten, kLongerMenu, true},
        {"written_in_place_and_flushed", Moment::InPlaceFlushed, kOldMenu, true},
        // A truncate with nothing to cut would lengthen what the editor wrote.
        {"written_in_place_over_a_shorter_menu", Moment::BeforeCut, kShorterMenu, true},
    };
    ASSERT_GT(kLongerMenu.size(), RenderRadioMenu(kChoices).size());
    ASSERT_LT(kShorterMenu.size(), RenderRadioMenu(kChoices).size());
    for (const Case &race : cases) {
        for (const Editor editor : {Editor::InPlace, Editor::Renaming}) {
            SCOPED_TRACE(std::string(race.name) + ", " + Named(editor));
            Prepare(race.before, race.inPlace);
            const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
            EditAt(race.moment, editor);

            const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
            EXPECT_EQ(g_moment, Moment::None) << "the edit was never made";
            EXPECT_EQ(outcome.result, SaveOutcome::Result::ChangedWhileSaving);
            EXPECT_EQ(outcome.message, "Did not save " + kMenu.string() +
                                           ": it was changed by another program while "
                                           "saving.\nThe radio menu holds what that program "
                                           "wrote, or parts of both where they wrote at the same "
                                           "moment.");
            EXPECT_FALSE(outcome.menu) << "the next save would replace the edit unasked";
            EXPECT_TRUE(Holds(Menu(), kEdited));
            EXPECT_EQ(Leftovers(), "");
            EXPECT_FALSE(JournalLeft()) << "a start would put the old menu back over the edit";

            const SaveOutcome next = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
            EXPECT_EQ(next.result, SaveOutcome::Result::MenuChanged) << next.message;
            EXPECT_TRUE(Holds(Menu(), kEdited));
        }
    }
}

// Another save of the player's (a second window's) that starts once the new
// menu has the name, while this save still flushes and reads it back, waits
// for this save's turn on the new file: it never replaces that file in
// between, which this save would then take for another program's edit. Here
// the first save is held inside its flush until the second gives up waiting.
TEST_F(EditDuringSave, ASecondSaveOfThePlayersWaitsForTheNewMenusTurn) {
    for (const std::string &before : {kOldMenu, std::string()}) {
        SCOPED_TRACE(before.empty() ? "a first save" : "a save by rename");
        Prepare(before, false);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        g_moment = Moment::FolderFlushed;
        SaveOutcome second;
        g_edit = [this, &second] { second = WriteRadioMenu(MenuChoices{}, m_game.Path()); };

        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_EQ(g_moment, Moment::None) << "the second save was never started";
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        EXPECT_EQ(second.result, SaveOutcome::Result::Failed) << second.message;
        EXPECT_TRUE(Holds(Menu(), RenderRadioMenu(kChoices)));
    }
}

// A menu put where there was none while the first save writes its own is
// never replaced: the save asks, on every kind of drive.
TEST_F(EditDuringSave, AMenuThatAppearsDuringTheFirstSaveIsNeverReplaced) {
    const std::pair<const char *, Drive> drives[] = {
        {"hard_links", Drive::Links},
        {"exclusive_rename_only", Drive::ExclusiveRename},
        {"neither", Drive::Neither},
    };
    for (const auto &[name, drive] : drives) {
        for (const Editor editor : {Editor::InPlace, Editor::Renaming}) {
            SCOPED_TRACE(std::string(name) + ", " + Named(editor));
            Prepare("", false);
            const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
            ASSERT_FALSE(loaded.file.Exists());
            g_drive = drive;
            EditAt(Moment::NewFileFlushed, editor);

            const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
            EXPECT_EQ(g_moment, Moment::None) << "the edit was never made";
            EXPECT_EQ(outcome.result, SaveOutcome::Result::MenuChanged) << outcome.message;
            EXPECT_TRUE(Holds(Menu(), kEdited));
            EXPECT_EQ(Leftovers(), "");
            g_drive = Drive::Links;
        }
    }
}

// The copy of a menu this program did not write, made for the save the edit
// stopped, goes too: the player who chooses Replace then has the edited menu
// kept instead.
TEST_F(EditDuringSave, AnEditAtTheLastMomentTakesTheCopyMadeForTheSaveAway) {
    const std::string handMade = "menuDef { name radio }\n";
    Prepare(handMade, false);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EditAt(Moment::BeforeExchange, Editor::InPlace);
    const SaveOutcome refused = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
    EXPECT_EQ(refused.result, SaveOutcome::Result::MenuChanged) << refused.message;
    EXPECT_EQ(Leftovers(), "");

    const SaveOutcome agreed = WriteRadioMenu(kChoices, m_game.Path(), refused.menu);
    EXPECT_EQ(agreed.result, SaveOutcome::Result::Saved) << agreed.message;
    EXPECT_TRUE(Holds(fs::path(Menu()).concat(".bak"), kEdited));
}

// A menu removed by another program at the last moment is asked about as
// removed, on every way a save puts its file in place: the player chooses
// whether to save the window's menu where there is now none.
TEST_F(EditDuringSave, AMenuRemovedAtTheLastMomentIsAskedAboutAsRemoved) {
    const LastMoment cases[] = {
        {"just_before_the_exchange", Moment::BeforeExchange, false, true},
        {"before_the_rename_on_a_drive_without_exchange", Moment::NewFileFlushed, false, false},
        {"while_the_journal_was_written", Moment::JournalFlushed, true, true},
    };
    for (const LastMoment &race : cases) {
        SCOPED_TRACE(race.name);
        Prepare(kOldMenu, race.inPlace);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        g_refuseExchange = !race.exchange;
        g_moment = race.moment;
        g_edit = [menu = Menu()] { ASSERT_EQ(unlink(menu.c_str()), 0); };

        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_EQ(g_moment, Moment::None) << "the menu was never removed";
        EXPECT_EQ(outcome.result, SaveOutcome::Result::MenuChanged) << outcome.message;
        ASSERT_TRUE(outcome.menu);
        EXPECT_FALSE(outcome.menu->Exists()) << "told as changed, not as removed";
        EXPECT_FALSE(fs::exists(Menu()));
        EXPECT_EQ(Leftovers(), "");
        EXPECT_FALSE(JournalLeft());
        if (race.inPlace) {
            EXPECT_TRUE(Holds(m_game.Path() / "other/link.menu", kOldMenu));
        }
    }
}

// A save in place that finds, between its write and its cut, that another
// program rewrote part of the menu without changing its length leaves it as
// that program wrote it, uncut, and says so: the start of the menu or the
// old bytes past the new ones.
TEST_F(EditDuringSave, ARewriteOfPartOfTheMenuBeforeTheCutIsSeen) {
    const std::string newMenu = RenderRadioMenu(kChoices);
    const std::string written = newMenu + kLongerMenu.substr(newMenu.size());
    for (const std::size_t at : {std::size_t{0}, newMenu.size() + 3}) {
        SCOPED_TRACE("rewritten at " + std::to_string(at));
        Prepare(kLongerMenu, true);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        g_moment = Moment::InPlaceWritten;
        g_edit = [menu = Menu(), at] {
            const int file = open(menu.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(file, 0);
            ASSERT_EQ(__real_pwrite(file, "EDIT!", 5, static_cast<off_t>(at)), 5);
            close(file);
        };

        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_EQ(g_moment, Moment::None) << "the edit was never made";
        EXPECT_EQ(outcome.result, SaveOutcome::Result::ChangedWhileSaving) << outcome.message;
        EXPECT_TRUE(Holds(Menu(), std::string(written).replace(at, 5, "EDIT!")));
        EXPECT_FALSE(JournalLeft()) << "a start would put the old menu back over the edit";
    }
}

// A menu changed since it was read is found before the save does anything:
// no copy, journal or new file is written and taken away again, and the new
// menu never has the menu's name, not even for a moment.
TEST_F(EditDuringSave, AMenuChangedBeforeTheSaveIsFoundBeforeAnythingIsWritten) {
    const std::string handMade = "// my own menu\r\nmenuDef { name radio }\r\n";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in_place" : "by_rename");
        Prepare(handMade, inPlace);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EditAt(Moment::None, Editor::InPlace);
        g_edit();
        g_edit = nullptr;

        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_EQ(outcome.result, SaveOutcome::Result::MenuChanged) << outcome.message;
        EXPECT_TRUE(Holds(Menu(), kEdited));
        EXPECT_EQ(g_filesFlushed, 0) << "a file was written for a save that could not be made";
        EXPECT_EQ(g_exchanges, 0);
        EXPECT_EQ(Leftovers(), "");
    }
}

// Told that another program wrote the menu during the save, the player is
// also told where the menu before it was kept.
TEST_F(EditDuringSave, AnEditAfterTheNewMenuIsInPlaceStillNamesTheCopyKept) {
    const std::string handMade = "// my own menu\r\nmenuDef { name radio }\r\n";
    Prepare(handMade, false);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EditAt(Moment::FolderFlushed, Editor::Renaming);
    // The folder is flushed first for the copy, then for the new menu.
    g_edit = [edit = g_edit, flushes = 0]() mutable {
        if (++flushes == 1) {
            g_moment = Moment::FolderFlushed;
            return;
        }
        edit();
    };

    const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
    EXPECT_EQ(g_moment, Moment::None) << "the edit was never made";
    EXPECT_EQ(outcome.result, SaveOutcome::Result::ChangedWhileSaving) << outcome.message;
    const std::string copy = fs::path(kMenu).concat(".bak").string();
    EXPECT_TRUE(outcome.message.ends_with("\nThe old menu was kept as " + copy + "."))
        << outcome.message;
    EXPECT_TRUE(Holds(m_game.Path() / copy, handMade));
    EXPECT_TRUE(Holds(Menu(), kEdited));
}

// A save of a hand-made menu killed while it wrote the copy leaves the copy
// cut short (here half of it, as a kill in the middle of the write leaves
// it): the next start says nothing of it, and the next save removes it and
// keeps its own copy at the first number.
TEST_F(EditDuringSave, ASaveKilledWhileItWroteTheCopyLeavesNothingToSpeakOf) {
    const std::string handMade = "// my own menu\r\nmenuDef { name radio }\r\n";
    Prepare(handMade, false);
    // Read as the killed run's window read it; the start after the kill is a
    // run of its own, which looks beside the menu afresh.
    const FileState read = ReadFileBelow(m_game.Path(), kMenu, menu_format::kLargestMenu).State();
    g_moment = Moment::CopyFlushed;
    g_edit = [half = handMade.size() / 2] {
        (void)__real_ftruncate(g_flushing, static_cast<off_t>(half));
    };
    ASSERT_TRUE(SaveKilledAt(Moment::CopyFlushed, m_game.Path(), read))
        << "no copy was written under a temporary name of the copy's";
    ASSERT_NE(Leftovers(), "") << "the premise: the cut copy is left";

    const LoadedMenu start = ReadRadioMenu(m_game.Path());
    EXPECT_EQ(start.problem, std::nullopt);
    const SaveOutcome ok = WriteRadioMenu(kChoices, m_game.Path(), start.file);
    const std::string copy = fs::path(kMenu).concat(".bak").string();
    EXPECT_EQ(ok.message, "Radio Menu is now changed\nThe old menu was kept as " + copy + ".");
    EXPECT_EQ(Leftovers(), "ingame_radio.menu.bak ");
    EXPECT_TRUE(Holds(m_game.Path() / copy, handMade));
}

// The double fault: an editor writes the menu in the moment of the exchange,
// and the save is killed before it can give the editor's file its name back.
// What the editor wrote is left under the temporary name; the next start keeps
// it as a numbered copy and says where, and the next save leaves it there.
TEST_F(EditDuringSave, AnEditThenAKillBeforeTheSwapBackKeepsTheEditorsBytes) {
    Prepare(kOldMenu, false);
    // Read as the killed run's window read it; the start after the kill is a
    // run of its own, which looks beside the menu afresh.
    const FileState read = ReadFileBelow(m_game.Path(), kMenu, menu_format::kLargestMenu).State();
    EditAt(Moment::BeforeExchange, Editor::InPlace);
    ASSERT_TRUE(SaveKilledAt(Moment::BeforeSwapBack, m_game.Path(), read));
    ASSERT_TRUE(Holds(Menu(), RenderRadioMenu(kChoices)))
        << "the premise: the new menu has the name";

    const LoadedMenu start = ReadRadioMenu(m_game.Path());
    const std::string copy = fs::path(kMenu).concat(".bak").string();
    EXPECT_EQ(start.problem, std::string(menu_format::kLeftoverKeptAs) + copy + ".");
    EXPECT_TRUE(Holds(m_game.Path() / copy, kEdited));
    EXPECT_EQ(Leftovers(), "ingame_radio.menu.bak ");
    const SaveOutcome ok = WriteRadioMenu(MenuChoices{}, m_game.Path(), start.file);
    EXPECT_EQ(ok.result, SaveOutcome::Result::Saved) << ok.message;
    EXPECT_TRUE(Holds(m_game.Path() / copy, kEdited));
}

// Without an edit the exchange places the new menu, once, and takes the old
// one away: nothing is left beside it.
TEST_F(EditDuringSave, WithoutAnEditTheExchangePlacesTheNewMenu) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "no_exchange");
        Prepare(kOldMenu, false);
        g_refuseExchange = !exchange;
        const SaveOutcome outcome =
            WriteRadioMenu(kChoices, m_game.Path(), ReadRadioMenu(m_game.Path()).file);
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        EXPECT_TRUE(Holds(Menu(), RenderRadioMenu(kChoices)));
        EXPECT_EQ(Leftovers(), "");
        EXPECT_EQ(g_exchanges, exchange ? 1 : 0);
        ASSERT_TRUE(outcome.menu);
        EXPECT_EQ(*outcome.menu, ReadRadioMenu(m_game.Path()).file);
        g_exchanges = 0;
    }
}

} // namespace
} // namespace varnholt
