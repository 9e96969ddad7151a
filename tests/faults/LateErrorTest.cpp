// Errors that a file system reports late: at the close (NFS and FUSE report
// failed write-back there), at the flush to disk, at the rename or when the
// folder is flushed. Local file systems here do not fail on cue, so this
// program is linked with the C library's close, fsync and renameat wrapped
// (-Wl,--wrap): the wrappers fail when a test asks them to and otherwise pass
// every call through.
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

bool g_failWrittenCloses = false;
bool g_failFolderFlushes = false;
int g_folderFlushError = EIO;
// Folder flushes that still succeed before they start failing.
int g_folderFlushesToPass = 0;
bool g_failFileFlushes = false;
// File flushes that still succeed before they start failing.
int g_fileFlushesToPass = 0;
bool g_failRenames = false;
// The size of each file flushed to disk, in order, and the folders flushed.
std::vector<long long> g_flushedSizes;
std::vector<ino_t> g_flushedFolders;

} // namespace

// The permission bits of each file created, in order.
static std::vector<unsigned> g_createdModes;

extern "C" int __real_openat(int folder, const char *name, int flags, ...);

extern "C" int __wrap_openat(int folder, const char *name, int flags, ...) {
    unsigned mode = 0;
    if ((flags & O_CREAT) != 0) {
        std::va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, unsigned);
        va_end(arguments);
        g_createdModes.push_back(mode);
    }
    return __real_openat(folder, name, flags, mode);
}

// Set: the file system keeps no access lists.
static bool g_refuseAccessLists = false;

extern "C" int __real_fsetxattr(int descriptor, const char *name, const void *value,
                                std::size_t size, int flags);

extern "C" int __wrap_fsetxattr(int descriptor, const char *name, const void *value,
                                std::size_t size, int flags) {
    if (g_refuseAccessLists && std::strcmp(name, "system.posix_acl_access") == 0) {
        errno = ENOTSUP;
        return -1;
    }
    return __real_fsetxattr(descriptor, name, value, size, flags);
}

extern "C" int __real_close(int descriptor);
extern "C" int __real_fsync(int descriptor);
extern "C" int __real_renameat(int fromFolder, const char *from, int toFolder, const char *to);

// Only regular files open for writing can lose data at the close.
extern "C" int __wrap_close(int descriptor) {
    struct stat entry {};
    const bool written = fstat(descriptor, &entry) == 0 && S_ISREG(entry.st_mode) &&
                         (fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY;
    const int result = __real_close(descriptor);
    if (g_failWrittenCloses && written) {
        errno = EIO;
        return -1;
    }
    return result;
}

extern "C" int __wrap_fsync(int descriptor) {
    struct stat entry {};
    if (fstat(descriptor, &entry) == 0) {
        if (S_ISREG(entry.st_mode)) {
            g_flushedSizes.push_back(static_cast<long long>(entry.st_size));
        }
        if (S_ISDIR(entry.st_mode)) {
            g_flushedFolders.push_back(entry.st_ino);
        }
        if (g_failFolderFlushes && S_ISDIR(entry.st_mode) && g_folderFlushesToPass > 0) {
            --g_folderFlushesToPass;
            return __real_fsync(descriptor);
        }
        if (g_failFileFlushes && S_ISREG(entry.st_mode) && g_fileFlushesToPass > 0) {
            --g_fileFlushesToPass;
            return __real_fsync(descriptor);
        }
        if (g_failFileFlushes && S_ISREG(entry.st_mode)) {
            g_failFileFlushes = false; // once: putting the old bytes back flushes again
            errno = EIO;
            return -1;
        }
        if (g_failFolderFlushes && S_ISDIR(entry.st_mode)) {
            errno = S_ISDIR(entry.st_mode) ? g_folderFlushError : EIO;
            return -1;
        }
    }
    return __real_fsync(descriptor);
}

extern "C" int __wrap_renameat(int fromFolder, const char *from, int toFolder, const char *to) {
    if (g_failRenames) {
        errno = EIO;
        return -1;
    }
    return __real_renameat(fromFolder, from, toFolder, to);
}

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
// A whole menu of this program's, which a save replaces without keeping a copy.
const std::string kOldMenu = test::Fixture("default-all-chosen.menu");

class LateErrors : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
        g_flushedSizes.clear();
        g_flushedFolders.clear();
        g_createdModes.clear();
        g_refuseAccessLists = false;
    }
    void TearDown() override {
        g_failWrittenCloses = false;
        g_failFolderFlushes = false;
        g_failFileFlushes = false;
        g_failRenames = false;
        g_folderFlushError = EIO;
        g_folderFlushesToPass = 0;
        g_fileFlushesToPass = 0;
        unsetenv("XDG_STATE_HOME");
    }

    test::TestFolder m_game;
    test::TestFolder m_state; // where saves in place keep their journal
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

// Each fault on both paths: by rename, and in place (a menu with a second hard
// link is overwritten, so that both names see the new menu).
TEST_F(LateErrors, AFailureBeforeTheMenuIsReplacedChangesNothingAndLeavesNothing) {
    struct Case {
        const char *name;
        bool *fault;
        bool inPlace;
    };
    const Case cases[] = {
        {"flush_of_the_new_file", &g_failFileFlushes, false},
        {"flush_in_place", &g_failFileFlushes, true},
        {"rename", &g_failRenames, false},
        {"close_of_the_new_file", &g_failWrittenCloses, false},
    };
    for (const Case &fault : cases) {
        SCOPED_TRACE(fault.name);
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "other");
        m_game.WriteFile(kMenu, kOldMenu);
        if (fault.inPlace) {
            fs::create_directory(m_game.Path() / "other");
            fs::create_hard_link(m_game.Path() / kMenu, m_game.Path() / "other" / "link.menu");
        }
        const std::string before = m_game.Snapshot();
        *fault.fault = true;
        g_fileFlushesToPass = fault.inPlace ? 1 : 0; // the journal's
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        *fault.fault = false;
        EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() +
                                       ": Input/output error.\nThe radio menu was not changed.");
        EXPECT_EQ(m_game.Snapshot(), before);
        EXPECT_EQ(m_state.Listing().find(".journal"), std::string::npos) << m_state.Listing();
    }
}

// The stream's last block reaches the file only at its flush: a flush to disk
// before that would make durable a cut-short menu.
TEST_F(LateErrors, TheNewFileIsFlushedToDiskAtItsFinalSize) {
    m_game.WriteFile(kMenu, kOldMenu);
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message, "Radio Menu is now changed");
    ASSERT_FALSE(g_flushedSizes.empty());
    EXPECT_EQ(g_flushedSizes.front(), static_cast<long long>(test::Fixture("default.menu").size()));
}

// Another user watching the folder must never open the new file, nor the copy
// or the journal, while it is still readable by others: each is created
// private and given the old file's mode only once it is its own.
TEST_F(LateErrors, EveryFileASaveCreatesStartsPrivate) {
    struct Case {
        const char *name;
        std::string menu;
        bool inPlace;
    };
    const Case cases[] = {
        {"by_rename", kOldMenu, false},
        {"with_a_copy", "a hand-made menu\n", false},
        {"in_place", kOldMenu, true},
    };
    for (const Case &save : cases) {
        SCOPED_TRACE(save.name);
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "other");
        m_game.WriteFile(kMenu, save.menu);
        fs::permissions(m_game.Path() / kMenu, fs::perms(0644));
        if (save.inPlace) {
            fs::create_directory(m_game.Path() / "other");
            fs::create_hard_link(m_game.Path() / kMenu, m_game.Path() / "other" / "link.menu");
        }
        g_createdModes.clear();
        ASSERT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).result, SaveOutcome::Result::Saved);
        EXPECT_FALSE(g_createdModes.empty());
        for (const unsigned mode : g_createdModes) {
            EXPECT_EQ(mode, 0600u);
        }
        struct stat saved {};
        ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &saved), 0);
        EXPECT_EQ(saved.st_mode & 07777, 0644u);
    }
}

// Where the access list cannot be copied, the mode's group bits (the list's
// mask, rw-) would give the owning group more than the list did (r--): they
// are narrowed to that, and the player hears what was not kept.
TEST_F(LateErrors, AnAccessListThatCannotBeKeptNeverWidensAccess) {
    m_game.WriteFile(kMenu, kOldMenu);
    const fs::path menu = m_game.Path() / kMenu;
    if (std::system(("setfacl -m u:nobody:rw,g::r '" + menu.string() + "' 2>/dev/null").c_str()) !=
        0) {
        GTEST_SKIP() << "setfacl is missing, or this file system keeps no access lists";
    }
    struct stat before {};
    ASSERT_EQ(stat(menu.c_str(), &before), 0);
    ASSERT_EQ(before.st_mode & 070, 060u) << "the premise: the mask shows as rw-";
    g_refuseAccessLists = true;
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              "Radio Menu is now changed\nThe old menu's access list could not be kept.");
    struct stat after {};
    ASSERT_EQ(stat(menu.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, (before.st_mode & 07707) | 040);
}

// A folder just made is an entry in its parent: without the parent's flush, a
// power cut can take the folder and the new menu in it.
TEST_F(LateErrors, TheFoldersMadeByTheFirstSaveAreFlushedIntoTheirParents) {
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message, "Radio Menu is now changed");
    for (const fs::path &parent :
         {fs::path(), fs::path("base"), fs::path("base") / "mp", fs::path("base") / "mp" / "ui"}) {
        struct stat folder {};
        ASSERT_EQ(stat((m_game.Path() / parent).c_str(), &folder), 0);
        EXPECT_NE(std::find(g_flushedFolders.begin(), g_flushedFolders.end(), folder.st_ino),
                  g_flushedFolders.end())
            << "not flushed: " << (m_game.Path() / parent);
    }
}

// Some file systems cannot flush a folder and say so with EINVAL.
TEST_F(LateErrors, AFolderThatCannotBeFlushedCountsAsFlushed) {
    m_game.WriteFile(kMenu, kOldMenu);
    g_failFolderFlushes = true;
    g_folderFlushError = EINVAL;
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message, "Radio Menu is now changed");
    EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), test::Fixture("default.menu"));
}

// The copy is all that is left of the old menu then: the player must hear where.
TEST_F(LateErrors, AFailedFolderFlushAfterAForeignMenuSaysWhereItWasKept) {
    m_game.WriteFile(kMenu, "a hand-made menu\n");
    g_failFolderFlushes = true;
    g_folderFlushesToPass = 1; // the one after the copy was linked to its name
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    EXPECT_EQ(outcome.message,
              "Could not save " + kMenu.string() +
                  ": Input/output error.\nThe new radio menu is in place but may not survive a "
                  "power cut.\nThe old menu was kept as " +
                  (fs::path(kMenu) += ".bak").string() + ".");
    EXPECT_EQ(test::ReadBytes(m_game.Path() / (fs::path(kMenu) += ".bak")), "a hand-made menu\n");
}

} // namespace
} // namespace varnholt
