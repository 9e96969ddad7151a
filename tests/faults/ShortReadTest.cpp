// Reads that end before the end of the file, as a FUSE drive without
// direct_io gives them (the kernel takes a short answer for the end of the
// file), at each read of a start and a save: the start's, the save's first,
// its last look, the read back of the new menu and the journal's. None may
// give a half copy, a false "changed" or a false "saved". Local file systems
// never read short, so this program is linked with the C library's pread
// wrapped (-Wl,--wrap), renameat2 too, for a drive that cannot exchange
// names, and fsync, for a folder that cannot be flushed.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"
#include "posix/Journal.h"

#include "ShortReadMessages.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set: reads of a regular file of this size end early, as through FUSE
// without direct_io: a read from the file's start gives half of what it
// would, and a read further on nothing, as if the file ended there.
long long g_shortSize = -1;
// Reads of that file from its start that still come whole first.
int g_wholeReadsFirst = 0;
// How many reads end early once they start to; -1: every one.
int g_earlyEnds = -1;
// Set: only reads through descriptors open for writing end early.
bool g_onlyForWriters = false;
// How many reads did end early.
int g_endedEarly = 0;
// Set: the file system cannot exchange names, as most FUSE drives.
bool g_refuseExchange = false;
// Set: flushes of folders fail with EIO.
bool g_failFolderFlushes = false;

} // namespace

extern "C" ssize_t __real_pread(int descriptor, void *buffer, std::size_t size, off_t offset);

extern "C" ssize_t __wrap_pread(int descriptor, void *buffer, std::size_t size, off_t offset) {
    struct stat entry {};
    if (g_shortSize < 0 || fstat(descriptor, &entry) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_size != g_shortSize ||
        (g_onlyForWriters && (fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY)) {
        return __real_pread(descriptor, buffer, size, offset);
    }
    if (offset == 0 && g_wholeReadsFirst > 0) {
        --g_wholeReadsFirst;
        return __real_pread(descriptor, buffer, size, offset);
    }
    if (g_wholeReadsFirst > 0 || g_earlyEnds == 0) {
        return __real_pread(descriptor, buffer, size, offset);
    }
    if (g_earlyEnds > 0) {
        --g_earlyEnds;
    }
    ++g_endedEarly;
    if (offset != 0) {
        return 0;
    }
    const ssize_t count = __real_pread(descriptor, buffer, size, offset);
    return count > 0 ? count / 2 : count;
}

extern "C" int __real_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags);

extern "C" int __wrap_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags) {
    if ((flags & RENAME_EXCHANGE) != 0 && g_refuseExchange) {
        errno = EINVAL;
        return -1;
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

extern "C" int __real_fsync(int descriptor);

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
using namespace short_read_messages;

// A menu of this program's, replaced without a copy.
const std::string kOwnMenu = test::Fixture("default-all-chosen.menu");
// A menu by hand (the same lines with Unix line ends), copied before it is replaced.
const std::string kHandMade = [] {
    std::string menu = kOwnMenu;
    std::erase(menu, '\r');
    return menu;
}();
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};
const std::string kNewMenu = RenderRadioMenu(kChoices);

class ShortReads : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
        ASSERT_NE(kOwnMenu.size(), kNewMenu.size());
        ASSERT_NE(kHandMade.size(), kNewMenu.size());
    }
    void TearDown() override {
        ReadWhole();
        g_refuseExchange = false;
        g_failFolderFlushes = false;
        unsetenv("XDG_STATE_HOME");
    }

    // Reads of files of `size` end early from the read `whole` reads from
    // their start have come whole, `times` times (-1: every time).
    static void EndEarly(std::size_t size, int times = -1, int whole = 0) {
        g_onlyForWriters = false;
        g_shortSize = static_cast<long long>(size);
        g_earlyEnds = times;
        g_wholeReadsFirst = whole;
        g_endedEarly = 0;
    }
    static void ReadWhole() { g_shortSize = -1; }

    [[nodiscard]] fs::path Menu() const { return m_game.Path() / kMenu; }

    // A fresh menu (none when `menu` is empty), with a second hard link when
    // the save must be made in place.
    void Prepare(const std::string &menu, bool inPlace = false) const {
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
    [[nodiscard]] bool JournalLeft() const {
        return m_state.Listing().find(".journal") != std::string::npos;
    }

    test::TestFolder m_game;
    test::TestFolder m_state;
};

TEST_F(ShortReads, TheStartSaysAMenuItCannotReadWholeCouldNotBeReadWhole) {
    for (const std::string *menu : {&kOwnMenu, &kHandMade}) {
        SCOPED_TRACE(menu->size());
        Prepare(*menu);
        const std::string before = m_game.Snapshot();
        EndEarly(menu->size());
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EXPECT_GT(g_endedEarly, 1) << "read on after the first early end";
        EXPECT_EQ(loaded.problem, kStartMessage);
        EXPECT_EQ(loaded.choices, MenuChoices{});
        EXPECT_TRUE(loaded.file.Exists());
        EXPECT_FALSE(loaded.file.bytes) << "part of a menu taken for the menu";
        EXPECT_EQ(m_game.Snapshot(), before);
    }
}

TEST_F(ShortReads, AReadThatEndsEarlyAndThenGoesOnReadsTheMenuWhole) {
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times);
        Prepare(kOwnMenu);
        EndEarly(kOwnMenu.size(), times);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EXPECT_EQ(g_endedEarly, times);
        EXPECT_EQ(loaded.problem, std::nullopt);
        EXPECT_EQ(loaded.choices, ParseRadioMenu(kOwnMenu));
        EXPECT_EQ(loaded.file.bytes, kOwnMenu);
    }
}

// The save's own read of the menu: neither whether it needs a copy nor
// whether it changed can be told from part of it.
TEST_F(ShortReads, ASaveOverAMenuItCannotReadWholeChangesNothing) {
    const struct Case {
        const char *name;
        const std::string &menu;
        bool inPlace;
        bool expected;
    } cases[] = {
        {"hand_made", kHandMade, false, false},
        {"hand_made_as_read_at_the_start", kHandMade, false, true},
        {"own", kOwnMenu, false, false},
        {"own_as_read_at_the_start", kOwnMenu, false, true},
        {"hand_made_in_place", kHandMade, true, true},
        {"own_in_place", kOwnMenu, true, true},
    };
    for (const Case &save : cases) {
        SCOPED_TRACE(save.name);
        Prepare(save.menu, save.inPlace);
        const std::optional<FileState> expected =
            save.expected ? std::optional(ReadRadioMenu(m_game.Path()).file) : std::nullopt;
        const std::string before = m_game.Snapshot();
        EndEarly(save.menu.size());
        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), expected);
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
        EXPECT_EQ(outcome.message, kRefusal);
        EXPECT_EQ(m_game.Snapshot(), before) << "no copy, no new menu, nothing left";
        EXPECT_FALSE(JournalLeft());
    }
}

// The last look at the menu before it is replaced: after the exchange, before
// the rename on a drive that cannot exchange, or before the first byte of a
// save in place. Part of the menu is no sign that another program changed it.
TEST_F(ShortReads, ALastLookThatCannotReadTheMenuWholeChangesNothingAndAsksNothing) {
    const struct Case {
        const char *name;
        bool exchange;
        bool inPlace;
    } cases[] = {
        {"after_the_exchange", true, false},
        {"before_the_rename", false, false},
        {"before_the_save_in_place", true, true},
    };
    for (const Case &save : cases) {
        for (const std::string *menu : {&kOwnMenu, &kHandMade}) {
            SCOPED_TRACE(std::string(save.name) + (menu == &kOwnMenu ? ", own" : ", hand-made"));
            Prepare(*menu, save.inPlace);
            const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
            g_refuseExchange = !save.exchange;
            const std::string before = m_game.Snapshot();
            EndEarly(menu->size(), -1, 1); // the save's first read is whole
            const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
            EXPECT_GT(g_endedEarly, 0) << "the last look was not made";
            EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
            EXPECT_EQ(outcome.message, kRefusal);
            EXPECT_EQ(m_game.Snapshot(), before) << "no copy, no new menu, nothing left";
            EXPECT_FALSE(JournalLeft());
        }
    }
}

// The read back once the new menu is in place: part of it is no sign of
// another program's edit. The save says it could not check, keeps the copy of
// a hand-made menu, and its next save does not ask about a change.
TEST_F(ShortReads, ANewMenuThatCannotBeReadBackWholeIsSaidSoAndNotCalledChanged) {
    const struct Case {
        const char *name;
        std::string menu;
        bool inPlace;
        std::string keptAs;
    } cases[] = {
        {"by_rename", kOwnMenu, false, ""},
        {"in_place", kOwnMenu, true, ""},
        {"where_there_was_none", "", false, ""},
        {"over_a_hand_made_menu", kHandMade, false, kMenu.string() + ".bak"},
    };
    for (const Case &save : cases) {
        SCOPED_TRACE(save.name);
        Prepare(save.menu, save.inPlace);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EndEarly(kNewMenu.size());
        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_GT(g_endedEarly, 0) << "the new menu was not read back";
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
        EXPECT_EQ(outcome.message,
                  kNotReadBack + (save.keptAs.empty()
                                      ? ""
                                      : "\nThe old menu was kept as " + save.keptAs + "."));
        EXPECT_EQ(test::ReadBytes(Menu()), kNewMenu);
        if (!save.keptAs.empty()) {
            EXPECT_EQ(test::ReadBytes(m_game.Path() / save.keptAs), save.menu);
        }
        ReadWhole();
        ASSERT_TRUE(outcome.menu);
        EXPECT_EQ(*outcome.menu, ReadRadioMenu(m_game.Path()).file);
        EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path(), outcome.menu).result,
                  SaveOutcome::Result::Saved);
    }
}

// A new menu that may not survive a power cut is said so first.
TEST_F(ShortReads, AFailedFlushIsToldBeforeAReadBackThatCannotReadWhole) {
    Prepare(kOwnMenu);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EndEarly(kNewMenu.size());
    g_failFolderFlushes = true;
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path(), loaded.file).message,
              "Could not save " + kMenu.string() +
                  ": Input/output error.\nThe new radio menu is in place but may not survive a "
                  "power cut.");
    EXPECT_GT(g_endedEarly, 0);
}

TEST_F(ShortReads, AReadBackThatEndsEarlyAndThenGoesOnSaves) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        Prepare(kOwnMenu, inPlace);
        const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
        EndEarly(kNewMenu.size(), 1);
        const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path(), loaded.file);
        EXPECT_EQ(g_endedEarly, 1);
        EXPECT_EQ(outcome.message, "Radio Menu is now changed");
        EXPECT_EQ(test::ReadBytes(Menu()), kNewMenu);
    }
}

// A save in place cut short left a torn menu and its journal. Part of either
// would pass for a journal a crash cut short (which goes), for a menu written
// since (which is kept, and the journal dropped) or for a torn one: the start
// and the save leave both as they are, and a later start whose reads are
// whole puts the old menu back.
TEST_F(ShortReads, AJournalOrTornMenuThatCannotBeReadWholeIsLeftAsItIs) {
    const std::string torn = kNewMenu.substr(0, 1024) + kOwnMenu.substr(1024);
    enum class Short { Journal, Menu, MenuForTheJournalOnly };
    for (const Short read : {Short::Journal, Short::Menu, Short::MenuForTheJournalOnly}) {
        const bool shortJournal = read == Short::Journal;
        SCOPED_TRACE(static_cast<int>(read));
        Prepare(kOwnMenu);
        struct stat menu {};
        ASSERT_EQ(stat(Menu().c_str(), &menu), 0);
        ASSERT_EQ(WriteJournal(menu, Menu(), kOwnMenu, kNewMenu), std::nullopt);
        m_game.WriteFile(kMenu, torn);
        ASSERT_TRUE(JournalLeft());
        fs::path journal;
        for (const fs::path &entry : fs::directory_iterator(m_state.Path() / "varnholt")) {
            if (entry.string().ends_with(".journal")) {
                journal = entry;
            }
        }
        const std::string journalBefore = m_state.Snapshot();
        EndEarly(shortJournal ? fs::file_size(journal) : torn.size());
        // The start reads the menu for its journal through a descriptor open
        // for writing, and then to show it through one for reading.
        g_onlyForWriters = read == Short::MenuForTheJournalOnly;

        EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, kStartMessage);
        EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kRefusal);
        EXPECT_GT(g_endedEarly, 0);
        EXPECT_EQ(test::ReadBytes(Menu()), torn);
        EXPECT_EQ(m_state.Snapshot(), journalBefore);

        ReadWhole();
        const LoadedMenu restored = ReadRadioMenu(m_game.Path());
        EXPECT_EQ(restored.problem, "A save of " + kMenu.string() +
                                        " was cut short and left it damaged, so the menu it "
                                        "replaced was put back.");
        EXPECT_EQ(test::ReadBytes(Menu()), kOwnMenu);
    }
}

} // namespace
} // namespace varnholt
