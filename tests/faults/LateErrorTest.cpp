// Errors that a file system reports late: at the close (NFS and FUSE report
// failed write-back there), at the flush to disk, at the rename or when the
// folder is flushed. Local file systems here do not fail on cue, so this
// program is linked with the C library's close, fsync and renameat wrapped
// (-Wl,--wrap): the wrappers fail when a test asks them to and otherwise pass
// every call through.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"
#include "posix/Journal.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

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
std::vector<ino_t> g_flushedFiles;

} // namespace

// The permission bits of each file created, in order.
static std::vector<unsigned> g_createdModes;
// Set: reads of a file of this size fail with EIO, as a failing disk's do.
static long long g_failReadsOfSize = -1;
// Set: the first temporary name a save tries is taken by someone else first.
static bool g_takeFirstTemporaryName = false;
// Set: every temporary name a save tries is.
static bool g_takeEveryTemporaryName = false;
// Set: a file appears at this copy's name just before a save puts its copy
// there, after it read the folder's names.
static std::string g_copyNameTakenMeanwhile;
// Set: reading the names of the menu's folder fails with EIO.
static bool g_failMenuFolderListing = false;

// Puts someone else's file at `name` in `folder` if it is the copy's name
// that is to be taken meanwhile.
static void TakeCopyNameIfDue(int folder, const char *name) {
    if (!g_copyNameTakenMeanwhile.empty() && g_copyNameTakenMeanwhile == name) {
        g_copyNameTakenMeanwhile.clear();
        const int taken = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (taken >= 0) {
            (void)!write(taken, "theirs", 6);
            close(taken);
        }
    }
}

extern "C" struct dirent *__real_readdir(DIR *folder);

extern "C" struct dirent *__wrap_readdir(DIR *folder) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd(folder));
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (g_failMenuFolderListing && length > 0 &&
        std::string_view(path, static_cast<std::size_t>(length)).ends_with("/base/mp/ui")) {
        errno = EIO;
        return nullptr;
    }
    return __real_readdir(folder);
}
static std::vector<std::string> g_temporaryNamesTried;

extern "C" ssize_t __real_pread(int descriptor, void *buffer, std::size_t size, off_t offset);

extern "C" ssize_t __wrap_pread(int descriptor, void *buffer, std::size_t size, off_t offset) {
    struct stat entry {};
    if (g_failReadsOfSize >= 0 && fstat(descriptor, &entry) == 0 && S_ISREG(entry.st_mode) &&
        entry.st_size == g_failReadsOfSize) {
        errno = EIO;
        return -1;
    }
    return __real_pread(descriptor, buffer, size, offset);
}

// Set: each temporary file is locked, through a descriptor of its own, the
// moment it is made, as another program that watches the folder could.
static bool g_lockNewTemporaries = false;
static std::vector<int> g_lockingDescriptors;
// Set: the first temporary file a save makes is removed before the save locks
// it, as another save's clean-up could.
static bool g_removeFirstTemporary = false;
// Set: the leftover of this name is swapped for a FIFO between the clean-up's
// look at it and its open.
static std::string g_fifoInsteadOf;
static bool g_fifoRenamedOver = false;

// Writes to the menu that still succeed before they fail with EIO; -1: all do.
static int g_menuWritesToPass = -1;

extern "C" ssize_t __real_pwrite(int descriptor, const void *bytes, std::size_t size, off_t offset);

extern "C" ssize_t __wrap_pwrite(int descriptor, const void *bytes, std::size_t size,
                                 off_t offset) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (g_menuWritesToPass >= 0 && length > 0 &&
        std::string_view(path, static_cast<std::size_t>(length)).ends_with("/ingame_radio.menu")) {
        if (g_menuWritesToPass == 0) {
            errno = EIO;
            return -1;
        }
        --g_menuWritesToPass;
    }
    return __real_pwrite(descriptor, bytes, size, offset);
}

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
    if ((flags & O_CREAT) != 0 && std::strstr(name, ".varnholt-") != nullptr) {
        g_temporaryNamesTried.emplace_back(name);
        if (g_takeEveryTemporaryName ||
            (g_takeFirstTemporaryName && g_temporaryNamesTried.size() == 1)) {
            const int taken = __real_openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (taken >= 0) {
                close(taken);
            }
        }
    }
    if ((flags & O_EXCL) != 0) {
        TakeCopyNameIfDue(folder, name);
    }
    if ((flags & O_CREAT) == 0 && !g_fifoInsteadOf.empty() && g_fifoInsteadOf == name) {
        g_fifoInsteadOf.clear();
        if (g_fifoRenamedOver) {
            // A FIFO made under another name takes the leftover's: a new number.
            const std::string made = std::string(name) + ".fifo";
            mkfifoat(folder, made.c_str(), 0600);
            renameat(folder, made.c_str(), folder, name);
        } else {
            // Removed and made again at once: the number may be the same.
            unlinkat(folder, name, 0);
            mkfifoat(folder, name, 0600);
        }
    }
    const int opened = __real_openat(folder, name, flags, mode);
    if (g_removeFirstTemporary && opened >= 0 && (flags & O_CREAT) != 0 &&
        std::strstr(name, ".varnholt-") != nullptr) {
        g_removeFirstTemporary = false;
        unlinkat(folder, name, 0);
    }
    if (g_lockNewTemporaries && opened >= 0 && (flags & O_CREAT) != 0 &&
        std::strstr(name, ".varnholt-") != nullptr) {
        const int holder = __real_openat(folder, name, O_RDONLY | O_CLOEXEC, 0);
        if (holder >= 0 && flock(holder, LOCK_EX | LOCK_NB) == 0) {
            g_lockingDescriptors.push_back(holder);
        }
    }
    return opened;
}

// Set: the moment a save gets the lock of its turn, the save that had the turn
// before removes that lock file and a third save takes the turn on a new one,
// as can happen between the open and the lock.
static bool g_turnTakenOnANewLockFile = false;

extern "C" int __real_flock(int descriptor, int operation);

// Set: the lock file of that name, the moment the clean-up of killed saves'
// lock files is about to take it, is replaced by a new one that another save
// holds, as when a save's turn ends and the next save's begins just then.
static std::string g_lockReplacedBeforeCleanUp;

extern "C" int __wrap_flock(int descriptor, int operation) {
    char path[4096] = {};
    const std::string fd = "/proc/self/fd/" + std::to_string(descriptor);
    if (!g_lockReplacedBeforeCleanUp.empty() && operation == (LOCK_EX | LOCK_NB) &&
        readlink(fd.c_str(), path, sizeof path - 1) > 0 &&
        std::string_view(path).ends_with("/" + g_lockReplacedBeforeCleanUp)) {
        g_lockReplacedBeforeCleanUp.clear();
        unlink(path);
        const int next = __real_openat(AT_FDCWD, path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (next >= 0 && __real_flock(next, LOCK_EX) == 0) {
            g_lockingDescriptors.push_back(next);
        }
    }
    const int result = __real_flock(descriptor, operation);
    if (result == 0 && g_turnTakenOnANewLockFile && (operation & LOCK_EX) != 0 &&
        readlink(fd.c_str(), path, sizeof path - 1) > 0 &&
        std::string_view(path).ends_with(".lock")) {
        g_turnTakenOnANewLockFile = false;
        g_lockReplacedBeforeCleanUp.clear();
        unlink(path);
        const int third = __real_openat(AT_FDCWD, path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (third >= 0 && __real_flock(third, LOCK_EX) == 0) {
            g_lockingDescriptors.push_back(third);
        }
    }
    return result;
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
            g_flushedFiles.push_back(entry.st_ino);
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

// Set: the file system has neither hard links nor a rename that refuses to
// replace, as FAT through FUSE.
static bool g_noHardLinks = false;

extern "C" int __real_linkat(int fromFolder, const char *from, int toFolder, const char *to,
                             int flags);
extern "C" int __real_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags);

extern "C" int __wrap_linkat(int fromFolder, const char *from, int toFolder, const char *to,
                             int flags) {
    TakeCopyNameIfDue(toFolder, to);
    if (g_noHardLinks) {
        errno = EPERM;
        return -1;
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}

extern "C" int __wrap_renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned flags) {
    if (g_noHardLinks && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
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
// A save of a hand-made menu whose copy could not be written whole.
const std::string kCopyNotKeptMessage =
    "Could not save " + kMenu.string() +
    ": the current menu was not written by this program, and it could not be kept as " +
    (fs::path(kMenu) += ".bak").string() +
    " (Input/output error).\nThe radio menu was not changed.";

class LateErrors : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
        g_flushedSizes.clear();
        g_flushedFolders.clear();
        g_flushedFiles.clear();
        g_createdModes.clear();
        g_refuseAccessLists = false;
    }
    void TearDown() override {
        g_failReadsOfSize = -1;
        g_takeFirstTemporaryName = false;
        g_takeEveryTemporaryName = false;
        g_copyNameTakenMeanwhile.clear();
        g_failMenuFolderListing = false;
        g_temporaryNamesTried.clear();
        g_lockNewTemporaries = false;
        g_removeFirstTemporary = false;
        g_fifoInsteadOf.clear();
        g_menuWritesToPass = -1;
        for (const int holder : g_lockingDescriptors) {
            close(holder);
        }
        g_lockingDescriptors.clear();
        g_failWrittenCloses = false;
        g_failFolderFlushes = false;
        g_failFileFlushes = false;
        g_failRenames = false;
        g_noHardLinks = false;
        g_turnTakenOnANewLockFile = false;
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
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message, kCopyNotKeptMessage);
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

// The failed save's menu is the one on disk now: the window remembers it, and
// its next OK replaces it without asking whether another program changed it.
TEST_F(LateErrors, AFailedSaveThatPlacedTheMenuSaysWhatItPlaced) {
    m_game.WriteFile(kMenu, kOldMenu);
    g_failFolderFlushes = true;
    const SaveOutcome failed =
        WriteRadioMenu(MenuChoices{}, m_game.Path(), ReadRadioMenu(m_game.Path()).file);
    ASSERT_EQ(failed.result, SaveOutcome::Result::Failed);
    g_failFolderFlushes = false;
    ASSERT_TRUE(failed.menu);
    EXPECT_EQ(*failed.menu, ReadRadioMenu(m_game.Path()).file);
    const SaveOutcome next =
        WriteRadioMenu(MenuChoices{CatalogueKind::Default, {12}, true}, m_game.Path(), failed.menu);
    EXPECT_EQ(next.message, "Radio Menu is now changed");
}

// Each fault on both paths: by rename, and in place (a menu with a second hard
// link is overwritten, so that both names see the new menu).
TEST_F(LateErrors, AFailureBeforeTheMenuIsReplacedChangesNothingAndLeavesNothing) {
    struct Case {
        const char *name;
        bool *fault;
        bool inPlace;
        std::string menu = kOldMenu;
        int flushesToPass = 0;
        // A copy of the player's already holds the menu: it is no copy this
        // save made, and stays.
        bool copyThere = false;
    };
    const Case cases[] = {
        {"flush_of_the_new_file", &g_failFileFlushes, false},
        {"flush_in_place", &g_failFileFlushes, true},
        {"rename", &g_failRenames, false},
        {"close_of_the_new_file", &g_failWrittenCloses, false},
        // The copy made of a hand-made menu goes again with the failed save.
        {"rename_after_the_copy", &g_failRenames, false, "a hand-made menu\n"},
        {"flush_of_the_new_file_after_the_copy", &g_failFileFlushes, false, "a hand-made menu\n",
         1},
        {"rename_with_the_players_copy_there", &g_failRenames, false, "a hand-made menu\n", 0,
         true},
    };
    for (const Case &fault : cases) {
        SCOPED_TRACE(fault.name);
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "other");
        m_game.WriteFile(kMenu, fault.menu);
        if (fault.copyThere) {
            m_game.WriteFile(fs::path(kMenu) += ".bak", fault.menu);
        }
        if (fault.inPlace) {
            fs::create_directory(m_game.Path() / "other");
            fs::create_hard_link(m_game.Path() / kMenu, m_game.Path() / "other" / "link.menu");
        }
        const std::string before = m_game.Snapshot();
        *fault.fault = true;
        g_fileFlushesToPass = fault.inPlace ? 1 : fault.flushesToPass; // the journal's, the copy's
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
        std::optional<std::string> menu;
        bool inPlace;
    };
    const Case cases[] = {
        {"by_rename", kOldMenu, false},
        {"with_a_copy", "a hand-made menu\n", false},
        {"in_place", kOldMenu, true},
        {"first_save", std::nullopt, false},
    };
    for (const Case &save : cases) {
        SCOPED_TRACE(save.name);
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "other");
        if (save.menu) {
            m_game.WriteFile(kMenu, *save.menu);
            fs::permissions(m_game.Path() / kMenu, fs::perms(0644));
        }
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
    // Made beforehand, so that only the flushes of the menu's folder count.
    fs::create_directory(m_state.Path() / "varnholt");
    fs::permissions(m_state.Path() / "varnholt", fs::perms::owner_all);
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

// Without hard links and a rename that refuses to replace (FAT through FUSE)
// the copy is written at its name by an exclusive create and flushed to disk;
// whatever stands at a name is left as it was and the next name taken.
TEST_F(LateErrors, WithoutHardLinksTheCopyIsCreatedExclusivelyAndFlushed) {
    const std::string handMade = "a hand-made menu\n";
    const fs::path ui = m_game.Path() / kMenu.parent_path();
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> plant;
        const char *copy;
    };
    const Case cases[] = {
        {"nothing_there", [](const fs::path &) {}, ".bak"},
        {"a_half_written_copy",
         [&](const fs::path &at) { m_game.WriteFile(at, handMade.substr(0, 5)); }, ".2.bak"},
        {"a_fifo",
         [&](const fs::path &at) { ASSERT_EQ(mkfifo((m_game.Path() / at).c_str(), 0644), 0); },
         ".2.bak"},
        {"the_same_bytes", [&](const fs::path &at) { m_game.WriteFile(at, handMade); }, ".bak"},
    };
    for (const Case &planted : cases) {
        SCOPED_TRACE(planted.name);
        fs::remove_all(m_game.Path() / "base");
        m_game.WriteFile(kMenu, handMade);
        planted.plant(fs::path(kMenu) += ".bak");
        const std::string before = m_game.Snapshot();
        const fs::path copy = fs::path(kMenu) += planted.copy;
        g_noHardLinks = true;
        g_flushedFiles.clear();
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        g_noHardLinks = false;
        EXPECT_EQ(outcome.message,
                  "Radio Menu is now changed\nThe old menu was kept as " + copy.string() + ".");
        EXPECT_EQ(test::ReadBytes(m_game.Path() / copy), handMade);
        struct stat kept {};
        ASSERT_EQ(stat((m_game.Path() / copy).c_str(), &kept), 0);
        if (fs::path(planted.copy) != ".bak" || std::string(planted.name) == "nothing_there") {
            EXPECT_NE(std::find(g_flushedFiles.begin(), g_flushedFiles.end(), kept.st_ino),
                      g_flushedFiles.end())
                << "the copy was not flushed to disk";
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(ui)) {
            ++entries;
        }
        EXPECT_EQ(entries, std::string(planted.copy) == ".bak" ? 2u : 3u);
        fs::remove(m_game.Path() / copy);
        m_game.WriteFile(kMenu, handMade);
        if (std::string(planted.name) == "the_same_bytes") {
            m_game.WriteFile(copy, handMade);
        }
        EXPECT_EQ(m_game.Snapshot(), before) << "what stood at a copy's name was changed";
    }
}

// A copy written there that fails half way is removed again, and the save
// stops with the menu as it was.
TEST_F(LateErrors, WithoutHardLinksACopyThatFailsHalfWayIsRemoved) {
    m_game.WriteFile(kMenu, "a hand-made menu\n");
    const std::string before = m_game.Snapshot();
    g_noHardLinks = true;
    g_failFileFlushes = true;
    g_fileFlushesToPass = 1; // the temporary file's
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    EXPECT_EQ(outcome.message, kCopyNotKeptMessage);
    EXPECT_EQ(m_game.Snapshot(), before);
}

// A lock file that is no longer named gives no turn: the save takes its turn
// on the one that has the name, here held by another save that keeps it.
TEST_F(LateErrors, ATurnIsTakenOnlyOnTheLockFileThatHasTheName) {
    m_game.WriteFile(kMenu, kOldMenu);
    const std::string before = m_game.Snapshot();
    g_turnTakenOnANewLockFile = true;
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    EXPECT_FALSE(g_turnTakenOnANewLockFile) << "no lock of a turn was taken";
    EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() +
                                   ": it is in use by another program; close it and press OK "
                                   "again.\nThe radio menu was not changed.");
    EXPECT_EQ(m_game.Snapshot(), before);
}

// The clean-up of the lock files that killed saves left never removes one that
// a save holds: here the stale one is replaced, just before the clean-up
// takes it, by the lock file of a save whose turn begins then, which stays.
TEST_F(LateErrors, TheCleanUpOfKilledSavesLocksSparesOneHeldSinceItLooked) {
    const fs::path state = m_state.Path() / "varnholt";
    fs::create_directory(state);
    fs::permissions(state, fs::perms::owner_all);
    const std::string stale = "left-by-a-killed-save.lock";
    std::ofstream(state / stale).put('\n');
    m_game.WriteFile(kMenu, kOldMenu);
    g_lockReplacedBeforeCleanUp = stale;

    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).result, SaveOutcome::Result::Saved);
    EXPECT_TRUE(g_lockReplacedBeforeCleanUp.empty()) << "the stale lock file was never taken";
    ASSERT_FALSE(g_lockingDescriptors.empty());
    struct stat held {};
    struct stat named {};
    ASSERT_EQ(fstat(g_lockingDescriptors.back(), &held), 0);
    ASSERT_EQ(stat((state / stale).c_str(), &named), 0) << "a held lock file was removed";
    EXPECT_EQ(held.st_ino, named.st_ino);
}

// A first save's menu gets 0666 less the umask, as any new file would, but
// only once it is complete.
TEST_F(LateErrors, AFirstSavesMenuTakesTheUmaskOnlyOnceComplete) {
    for (const mode_t mask : {022u, 077u, 002u}) {
        SCOPED_TRACE(mask);
        fs::remove_all(m_game.Path() / "base");
        const mode_t before = umask(mask);
        g_createdModes.clear();
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        umask(before);
        ASSERT_EQ(outcome.result, SaveOutcome::Result::Saved);
        // The temporary file, and the lock file of the save's turn.
        EXPECT_FALSE(g_createdModes.empty());
        for (const unsigned mode : g_createdModes) {
            EXPECT_EQ(mode, 0600u);
        }
        struct stat saved {};
        ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &saved), 0);
        EXPECT_EQ(saved.st_mode & 07777, 0666u & ~mask);
    }
}

// Whoever opens a temporary file the moment it appears and locks it cannot
// hold the save for longer than the menu's own lock would: it gives up after
// about two seconds with the same reason.
TEST_F(LateErrors, ALockOnATemporaryFileEndsTheWait) {
    const std::string inUse = "it is in use by another program; close it and press OK again";
    struct Case {
        const char *name;
        std::optional<std::string> menu;
        std::string reason;
    };
    const Case cases[] = {
        {"first_save", std::nullopt, inUse},
        {"by_rename", kOldMenu, inUse},
        {"with_a_copy", "a hand-made menu\n",
         "the current menu was not written by this program, and it could not be kept as " +
             kMenu.string() + ".bak (" + inUse + ")"},
    };
    for (const Case &save : cases) {
        SCOPED_TRACE(save.name);
        fs::remove_all(m_game.Path() / "base");
        if (save.menu) {
            m_game.WriteFile(kMenu, *save.menu);
        }
        const std::string before = m_game.Snapshot();
        g_lockNewTemporaries = true;
        alarm(30); // a save that waits for good ends the test here
        const auto start = std::chrono::steady_clock::now();
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        alarm(0);
        g_lockNewTemporaries = false;
        EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() + ": " + save.reason +
                                       ".\nThe radio menu was not changed.");
        EXPECT_GE(seconds, 1.5);
        EXPECT_LT(seconds, 10.0) << "a generous bound; the figure is in the benchmark";
        for (const int holder : g_lockingDescriptors) {
            close(holder);
        }
        g_lockingDescriptors.clear();
        if (save.menu) {
            EXPECT_EQ(m_game.Snapshot(), before);
        }
    }
}

// Before the menu's first byte changes in place, its journal is on disk, and
// so is the folder that names it (each level the save made, into its parent);
// after the menu is put back, the menu is flushed.
TEST_F(LateErrors, TheJournalAndItsFolderAreFlushedBeforeTheMenuChanges) {
    m_game.WriteFile(kMenu, kOldMenu);
    fs::create_directory(m_game.Path() / "other");
    fs::create_hard_link(m_game.Path() / kMenu, m_game.Path() / "other" / "link.menu");
    struct stat state {};
    ASSERT_EQ(stat(m_state.Path().c_str(), &state), 0);
    const std::string newMenu = RenderRadioMenu(MenuChoices{});
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).result, SaveOutcome::Result::Saved);
    struct stat folder {};
    ASSERT_EQ(stat((m_state.Path() / "varnholt").c_str(), &folder), 0);
    // The flushes in order: the new folder into its parent, the journal, the
    // folder holding it, then the menu at its new size.
    ASSERT_GE(g_flushedFolders.size(), 2u);
    EXPECT_EQ(g_flushedFolders[0], state.st_ino);
    EXPECT_EQ(g_flushedFolders[1], folder.st_ino);
    ASSERT_EQ(g_flushedSizes.size(), 2u);
    EXPECT_GT(g_flushedSizes[0], static_cast<long long>(kOldMenu.size()));
    EXPECT_EQ(g_flushedSizes[1], static_cast<long long>(newMenu.size()));
}

// A disk that fails the read of the old menu stops the save, with the
// system's reason, before anything is written.
TEST_F(LateErrors, AFailingReadOfTheOldMenuStopsTheSave) {
    for (const char *menu : {"\t\t\t\texec \"cmd vsay_team grenade\"\r\n", "a hand-made menu\n"}) {
        SCOPED_TRACE(menu);
        m_game.WriteFile(kMenu, menu);
        const std::string before = m_game.Snapshot();
        g_failReadsOfSize = static_cast<long long>(std::strlen(menu));
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        g_failReadsOfSize = -1;
        EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() +
                                       ": the current menu could not be read to see whether to "
                                       "keep a copy (Input/output error).\nThe radio menu was "
                                       "not changed.");
        EXPECT_EQ(m_game.Snapshot(), before);
    }
}

// A hundred random names all taken by someone else first: the save gives up,
// and says why.
TEST_F(LateErrors, WithEveryTemporaryNameTakenTheSaveSaysSo) {
    m_game.WriteFile(kMenu, kOldMenu);
    g_takeEveryTemporaryName = true;
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    g_takeEveryTemporaryName = false;
    EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() +
                                   ": File exists.\nThe radio menu was not changed.");
    EXPECT_EQ(g_temporaryNamesTried.size(), 100u);
    EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), kOldMenu);
}

// A file put at the copy's name after the save read the folder's names is
// left as it is, and the copy takes the next name; with hard links and
// without.
TEST_F(LateErrors, ACopysNameTakenMeanwhileIsPassedOver) {
    const std::string handMade = "a hand-made menu\n";
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without");
        fs::remove_all(m_game.Path() / "base");
        m_game.WriteFile(kMenu, handMade);
        g_copyNameTakenMeanwhile = "ingame_radio.menu.bak";
        g_noHardLinks = !hardLinks;
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        g_noHardLinks = false;
        EXPECT_EQ(outcome.message, "Radio Menu is now changed\nThe old menu was kept as " +
                                       (fs::path(kMenu) += ".2.bak").string() + ".");
        EXPECT_EQ(test::ReadBytes(m_game.Path() / (fs::path(kMenu) += ".bak")), "theirs");
        EXPECT_EQ(test::ReadBytes(m_game.Path() / (fs::path(kMenu) += ".2.bak")), handMade);
    }
}

// Without the folder's names the number after the highest cannot be told: no
// copy is kept, and the menu stays as it was.
TEST_F(LateErrors, AFolderWhoseNamesCannotBeReadKeepsNoCopy) {
    m_game.WriteFile(kMenu, "a hand-made menu\n");
    const std::string before = m_game.Snapshot();
    g_failMenuFolderListing = true;
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    g_failMenuFolderListing = false;
    EXPECT_EQ(outcome.message, kCopyNotKeptMessage);
    EXPECT_EQ(m_game.Snapshot(), before);
}

// The copy is linked to its name and its folder flushed before the menu is
// touched; a flush that fails there takes the copy away again.
TEST_F(LateErrors, AFailedFolderFlushAfterTheCopyTakesTheCopyAway) {
    m_game.WriteFile(kMenu, "a hand-made menu\n");
    const std::string before = m_game.Snapshot();
    g_failFolderFlushes = true;
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
    g_failFolderFlushes = false;
    EXPECT_EQ(outcome.message, kCopyNotKeptMessage);
    EXPECT_EQ(m_game.Snapshot(), before);
}

// A temporary name that someone else took first is never written into: the
// save makes another.
TEST_F(LateErrors, ATemporaryNameThatExistsIsNeverReused) {
    for (const char *menu : {static_cast<const char *>(nullptr), "a hand-made menu\n"}) {
        SCOPED_TRACE(menu == nullptr ? "first save" : menu);
        fs::remove_all(m_game.Path() / "base");
        if (menu != nullptr) {
            m_game.WriteFile(kMenu, menu);
        }
        g_temporaryNamesTried.clear();
        g_takeFirstTemporaryName = true;
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        g_takeFirstTemporaryName = false;
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        ASSERT_GE(g_temporaryNamesTried.size(), 2u);
        EXPECT_NE(g_temporaryNamesTried[0], g_temporaryNamesTried[1]);
        EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), RenderRadioMenu(MenuChoices{}));
    }
}

// Another save's clean-up may take a temporary file between its creation and
// its lock: the save then makes another, and goes through.
TEST_F(LateErrors, ATemporaryFileTakenBeforeItsLockIsMadeAgain) {
    for (const char *menu : {static_cast<const char *>(nullptr), kOldMenu.c_str()}) {
        SCOPED_TRACE(menu == nullptr ? "first save" : "by rename");
        fs::remove_all(m_game.Path() / "base");
        if (menu != nullptr) {
            m_game.WriteFile(kMenu, menu);
        }
        g_temporaryNamesTried.clear();
        g_removeFirstTemporary = true;
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        EXPECT_EQ(g_temporaryNamesTried.size(), 2u);
        EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), RenderRadioMenu(MenuChoices{}));
    }
}

// A leftover swapped for a FIFO between the clean-up's look and its open is
// opened without waiting for a writer, found to be another file, and left
// alone: the save ends, and the FIFO stays.
TEST_F(LateErrors, ALeftoverSwappedForAFifoNeitherHoldsUpTheSaveNorIsRemoved) {
    for (const bool renamedOver : {false, true}) {
        SCOPED_TRACE(renamedOver ? "renamed over" : "removed and made again");
        m_game.WriteFile(kMenu, kOldMenu);
        const std::string leftover = "ingame_radio.menu.varnholt-7.tmp";
        const fs::path path = m_game.Path() / kMenu.parent_path() / leftover;
        fs::remove(path);
        m_game.WriteFile(kMenu.parent_path() / leftover, "left by a killed save");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20); // a save held up by the FIFO ends here, and fails the test
            g_fifoInsteadOf = leftover;
            g_fifoRenamedOver = renamedOver;
            const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, m_game.Path());
            _exit(outcome.result == SaveOutcome::Result::Saved && g_fifoInsteadOf.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "held up by the FIFO" : "not saved");
        struct stat entry {};
        EXPECT_EQ(lstat(path.c_str(), &entry), 0) << "the FIFO was removed";
        EXPECT_TRUE(S_ISFIFO(entry.st_mode));
    }
}

// A save in place whose write fails and whose putting back fails too says
// what the menu holds, and remembers it: the next save goes through without
// asking about a change that was its own.
TEST_F(LateErrors, AFailedSaveInPlaceThatCouldNotPutTheOldMenuBackRemembersWhatItLeft) {
    m_game.WriteFile(kMenu, kOldMenu);
    fs::create_directory(m_game.Path() / "other");
    fs::create_hard_link(m_game.Path() / kMenu, m_game.Path() / "other" / "link.menu");
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    g_failFileFlushes = true;
    g_fileFlushesToPass = 1; // the journal's
    g_menuWritesToPass = 1;  // the new bytes go in; putting the old ones back fails
    const SaveOutcome failed = WriteRadioMenu(MenuChoices{}, m_game.Path(), loaded.file);
    g_menuWritesToPass = -1;
    g_failFileFlushes = false;
    EXPECT_EQ(failed.result, SaveOutcome::Result::Failed);
    EXPECT_NE(failed.message.find("putting the old contents back failed too"), std::string::npos)
        << failed.message;
    ASSERT_TRUE(failed.menu);
    EXPECT_EQ(*failed.menu, ReadRadioMenu(m_game.Path()).file);

    const SaveOutcome next = WriteRadioMenu(MenuChoices{}, m_game.Path(), failed.menu);
    EXPECT_EQ(next.result, SaveOutcome::Result::Saved) << next.message;
}

// A start that puts the old menu back flushes it to disk before it is read.
TEST_F(LateErrors, TheMenuPutBackAtAStartIsFlushed) {
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    const std::string newMenu = RenderRadioMenu(
        MenuChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false});
    const std::string torn = newMenu.substr(0, 1024) + oldMenu.substr(1024);
    m_game.WriteFile(kMenu, oldMenu);
    struct stat menu {};
    ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &menu), 0);
    ASSERT_EQ(WriteJournal(menu, m_game.Path() / kMenu, oldMenu, newMenu), std::nullopt);
    m_game.WriteFile(kMenu, torn);
    ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &menu), 0);
    g_flushedSizes.clear();
    EXPECT_TRUE(ReadRadioMenu(m_game.Path()).problem.has_value());
    EXPECT_EQ(g_flushedSizes, std::vector<long long>{static_cast<long long>(oldMenu.size())});
}

} // namespace
} // namespace varnholt
