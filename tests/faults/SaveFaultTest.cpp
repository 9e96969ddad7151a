// Faults that need a process of their own, root, or a file system of their
// own: a file size limit stands in for a full disk, permission cases run as an
// unprivileged user (root ignores permission bits, so they are registered to
// run under setpriv there), and as root the tests mount small, read-only and
// FUSE-driven file systems.
#include "MenuScript.h"
#include "ReadFileBelow.h"
#include "ReadRadioMenu.h"
#include "ReplaceFileBelow.h"
#include "WriteRadioMenu.h"
#include "posix/Journal.h"

#include "ChildProcess.h"
#include "Mounts.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
// A whole menu of this program's, which a save replaces without keeping a copy.
const std::string kOldMenu = test::Fixture("default-all-chosen.menu");
constexpr std::string_view kSaved = "Radio Menu is now changed";
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};

std::string FailedMessage(const std::string &reason) {
    return "Could not save " + kMenu.string() + ": " + reason +
           ".\nThe radio menu was not changed.";
}

// Writes past `bytes` now fail with EFBIG, as on a full disk with ENOSPC.
void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(SaveFaults, DiskFullInTheMiddleOfTheWrite) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, kOldMenu);
    const std::string before = game.Snapshot();

    EXPECT_EQ(test::RunInChild([&] {
                  LimitFileSize(1000);
                  return WriteRadioMenu(MenuChoices{}, game.Path()).message ==
                         FailedMessage("File too large");
              }),
              "")
        << "the save did not report the failed write";
    EXPECT_EQ(game.Snapshot(), before);
}

// The stream buffers the last block of the menu and writes it only at the
// flush, so a limit inside that block lets every fwrite succeed: a save that
// looks at fwrite alone reports success with the new menu cut short.
TEST(SaveFaults, DiskFullOnlyAtTheFlush) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, kOldMenu);
    const std::string before = game.Snapshot();
    const std::size_t size = RenderRadioMenu(kChoices).size();

    EXPECT_EQ(test::RunInChild([&] {
                  LimitFileSize(size - 1);
                  // The premise: here the failure shows only at the flush.
                  std::FILE *probe = std::fopen((game.Path() / "probe").c_str(), "wb");
                  const std::string bytes(size, 'x');
                  const bool premise =
                      std::fwrite(bytes.data(), 1, size, probe) == size && std::fflush(probe) != 0;
                  std::fclose(probe);
                  fs::remove(game.Path() / "probe");
                  return premise && WriteRadioMenu(kChoices, game.Path()).message ==
                                        FailedMessage("File too large");
              }),
              "")
        << "the save did not report the failed flush";
    EXPECT_EQ(game.Snapshot(), before);
}

class AsRoot : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: to own files for others, and to mount file systems";
        }
    }
};

// A save run with sudo must not leave the player's menu owned by root, where
// every later save by the player would be refused; nor a menu shared with a
// group without that group.
TEST_F(AsRoot, KeepsTheOwnerGroupAndModeOfSomeoneElsesMenu) {
    struct Case {
        const char *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"another_user", test::Nobody().user, test::Nobody().group, 0640},
        {"only_the_group_differs", 0, test::Nobody().group, 0664},
    };
    for (const Case &menuOf : cases) {
        SCOPED_TRACE(menuOf.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, kOldMenu);
        const fs::path menu = game.Path() / kMenu;
        ASSERT_EQ(chown(menu.c_str(), menuOf.owner, menuOf.group), 0);
        ASSERT_EQ(chmod(menu.c_str(), menuOf.mode), 0);

        ASSERT_EQ(WriteRadioMenu(kChoices, game.Path()).message, kSaved);
        struct stat saved {};
        ASSERT_EQ(stat(menu.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_uid, menuOf.owner);
        EXPECT_EQ(saved.st_gid, menuOf.group);
        EXPECT_EQ(saved.st_mode & 07777, menuOf.mode);
        EXPECT_EQ(ReadRadioMenu(game.Path()).choices.positions, kChoices.positions);
    }
}

// Root saving another user's menu of this program's makes a new file with
// that user's owner and mode and renames it into place: no journal in root's
// folder, no overwrite in place. A hand-made menu's .bak takes the menu's
// owner and mode as well.
TEST_F(AsRoot, ReplacesAnotherUsersMenuByRenameAndTheCopyKeepsTheirOwner) {
    const test::Account nobody = test::Nobody();
    struct Case {
        const char *name;
        std::string menu;
        bool copied;
    };
    const Case cases[] = {
        {"this_programs_menu", RenderRadioMenu(MenuChoices{}), false},
        {"hand_made", "a hand-made menu\n", true},
    };
    for (const Case &menuOf : cases) {
        SCOPED_TRACE(menuOf.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, menuOf.menu);
        const fs::path menu = game.Path() / kMenu;
        ASSERT_EQ(chown(menu.c_str(), nobody.user, nobody.group), 0);
        ASSERT_EQ(chmod(menu.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(stat(menu.c_str(), &before), 0);

        const SaveOutcome outcome = WriteRadioMenu(kChoices, game.Path());
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        struct stat saved {};
        ASSERT_EQ(stat(menu.c_str(), &saved), 0);
        EXPECT_NE(saved.st_ino, before.st_ino) << "overwritten in place";
        if (menuOf.copied) {
            struct stat copy {};
            ASSERT_EQ(stat((menu.string() + ".bak").c_str(), &copy), 0);
            EXPECT_EQ(copy.st_uid, nobody.user);
            EXPECT_EQ(copy.st_gid, nobody.group);
            EXPECT_EQ(copy.st_mode & 07777, 0640u);
            EXPECT_EQ(test::ReadBytes(menu.string() + ".bak"), menuOf.menu);
        }
    }
}

// Under sudo -E root has the player's environment: the player's state folder,
// which may be the player's link to a folder only root may write, and may
// hold a journal the player planted for root's menu. Root keeps its journal in
// its own home from the user database (here a private mount over it, so that
// the test leaves the real one alone) and applies none of the player's.
TEST_F(AsRoot, UnderSudoWithThePlayersEnvironmentRootKeepsToItsOwnStateFolder) {
    test::TestFolder place;
    const test::Account nobody = test::Nobody();
    const fs::path home = place.Path() / "player";
    const fs::path rootOnly = place.Path() / "root-only";
    fs::create_directories(home / ".local" / "state");
    fs::create_directory(rootOnly);
    ASSERT_EQ(chmod(rootOnly.c_str(), 0700), 0);
    fs::create_directory_symlink(rootOnly, home / ".local" / "state" / "varnholt");
    for (const fs::path &level : {home, home / ".local", home / ".local" / "state"}) {
        ASSERT_EQ(chown(level.c_str(), nobody.user, nobody.group), 0);
    }
    ASSERT_EQ(lchown((home / ".local" / "state" / "varnholt").c_str(), nobody.user, nobody.group),
              0);
    fs::permissions(place.Path(), fs::perms::others_exec, fs::perm_options::add);
    test::TestFolder rootHome;
    EXPECT_EQ(test::RunInChild([&] {
                  const passwd *root = getpwuid(0);
                  if (root == nullptr || unshare(CLONE_NEWNS) != 0 ||
                      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                      mount(rootHome.Path().c_str(), root->pw_dir, nullptr, MS_BIND, nullptr) !=
                          0) {
                      std::fprintf(stderr, "cannot mount over root's home here\n");
                      return true;
                  }
                  setenv("HOME", home.c_str(), 1);
                  unsetenv("XDG_STATE_HOME");
                  test::TestFolder game;
                  game.AddGameExecutable();
                  game.WriteFile(kMenu, kOldMenu);
                  fs::create_directory(game.Path() / "other");
                  fs::create_hard_link(game.Path() / kMenu, game.Path() / "other" / "link.menu");
                  return WriteRadioMenu(kChoices, game.Path()).message == kSaved &&
                         fs::exists(fs::path(root->pw_dir) / ".local" / "state" / "varnholt");
              }),
              "");
    EXPECT_TRUE(fs::is_empty(rootOnly)) << "root wrote through the player's link";

    // The journal the player planted, for a menu of root's that looks torn.
    fs::remove(home / ".local" / "state" / "varnholt");
    const std::string oldMenu = RenderRadioMenu(MenuChoices{});
    const std::string torn = RenderRadioMenu(kChoices).substr(0, 1024) + oldMenu.substr(1024);
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, torn);
    struct stat menu {};
    ASSERT_EQ(stat((game.Path() / kMenu).c_str(), &menu), 0);
    EXPECT_EQ(test::RunInChild([&] {
                  // Written as the player, into the player's own folder.
                  if (setenv("XDG_STATE_HOME", (home / ".local" / "state").c_str(), 1) != 0 ||
                      !test::BecomeNobody()) {
                      return false;
                  }
                  return !WriteJournal(menu, game.Path() / kMenu, "the player's own bytes\n",
                                       RenderRadioMenu(kChoices))
                              .has_value();
              }),
              "");
    LoadedMenu loaded;
    EXPECT_EQ(test::RunInChild([&] {
                  setenv("HOME", home.c_str(), 1);
                  unsetenv("XDG_STATE_HOME");
                  loaded = ReadRadioMenu(game.Path());
                  return !loaded.problem.has_value();
              }),
              "");
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), torn) << "the player's bytes were applied";
}

// In a folder that others may write, someone else could plant the link and aim
// it at any file of the player's, or under sudo at a system file; a link in
// place of a folder on the way does the same for the whole folder.
TEST_F(AsRoot, RefusesALinkThatBelongsToSomeoneElse) {
    struct Case {
        const char *name;
        fs::path link;
        fs::path aim;
        // How the save's refusal begins, before the link's own words.
        std::string refusalStart;
    };
    const Case cases[] = {
        {"the_menu", kMenu, "victim/ingame_radio.menu", ""},
        {"its_folder", kMenu.parent_path(), "victim", ""},
        // The save would make base/mp/ui through the link before it saves.
        {"a_folder_above_it", kMenu.parent_path().parent_path(), "victim",
         "the folder " + kMenu.parent_path().string() + " could not be created ("},
    };
    for (const Case &planted : cases) {
        SCOPED_TRACE(planted.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile("victim/ingame_radio.menu", "precious");
        fs::create_directories(game.Path() / kMenu.parent_path());
        fs::remove_all(game.Path() / planted.link);
        fs::create_symlink(game.Path() / planted.aim, game.Path() / planted.link);
        ASSERT_EQ(
            lchown((game.Path() / planted.link).c_str(), test::Nobody().user, test::Nobody().group),
            0);
        const std::string before = game.Snapshot();

        const std::string refused = "the link " + planted.link.string() +
                                    " belongs to user nobody, neither to you nor to root, so it "
                                    "is not followed";
        const std::string refusal =
            planted.refusalStart.empty() ? refused : planted.refusalStart + refused + ")";
        EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, FailedMessage(refusal));
        EXPECT_EQ(game.Snapshot(), before);
        EXPECT_EQ(ReadRadioMenu(game.Path()).problem, "Could not read " + kMenu.string() + ": " +
                                                          refused +
                                                          ".\nThe lists start without choices.");
    }
}

TEST_F(AsRoot, AnUnprivilegedSaveFollowsRootsLink) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile("shared/radio.menu", kOldMenu);
    fs::create_directories(game.Path() / kMenu.parent_path());
    fs::create_symlink("../../../shared/radio.menu", game.Path() / kMenu);
    ASSERT_EQ(chown((game.Path() / "shared").c_str(), test::Nobody().user, test::Nobody().group),
              0);
    ASSERT_EQ(chown((game.Path() / "shared" / "radio.menu").c_str(), test::Nobody().user,
                    test::Nobody().group),
              0);
    fs::permissions(game.Path(), fs::perms::others_exec, fs::perm_options::add);

    EXPECT_EQ(test::RunInChild([&] {
                  return test::BecomeNobody() &&
                         WriteRadioMenu(kChoices, game.Path()).message == kSaved;
              }),
              "");
    EXPECT_TRUE(fs::is_symlink(game.Path() / kMenu));
    EXPECT_EQ(ReadRadioMenu(game.Path()).choices.positions, kChoices.positions);
}

// A member of the menu's group saving another user's group-writable menu: a
// new file would be the saver's own, so the menu is overwritten in place and
// keeps its owner.
TEST_F(AsRoot, AGroupMemberSavingAnothersMenuKeepsItsOwner) {
    test::TestFolder game;
    test::TestFolder state;
    game.AddGameExecutable();
    game.WriteFile(kMenu, kOldMenu);
    const fs::path menu = game.Path() / kMenu;
    ASSERT_EQ(chown(menu.c_str(), 0, test::Nobody().group), 0);
    ASSERT_EQ(chmod(menu.c_str(), 0664), 0);
    for (const fs::path &folder : {game.Path() / "base" / "mp" / "ui", state.Path()}) {
        ASSERT_EQ(chown(folder.c_str(), test::Nobody().user, test::Nobody().group), 0);
    }
    fs::permissions(game.Path(), fs::perms::others_exec, fs::perm_options::add);
    for (const fs::path &level : {game.Path() / "base", game.Path() / "base" / "mp"}) {
        fs::permissions(level, fs::perms::others_exec, fs::perm_options::add);
    }
    struct stat before {};
    ASSERT_EQ(stat(menu.c_str(), &before), 0);

    EXPECT_EQ(test::RunInChild([&] {
                  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
                  return test::BecomeNobody() &&
                         WriteRadioMenu(kChoices, game.Path()).message == kSaved;
              }),
              "");
    struct stat after {};
    ASSERT_EQ(stat(menu.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, test::Nobody().group);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(test::ReadBytes(menu), RenderRadioMenu(kChoices));
    EXPECT_EQ(game.Listing(),
              "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n");
}

// File systems that fail the save in ways root cannot bypass.
struct SmallFileSystem {
    const char *name;
    const char *options;
    bool withMenu;
    bool readOnly;
    std::string message;
    // Afterwards; only a level that could be made before the failure is new.
    const char *listing;
};

TEST_F(AsRoot, ReadOnlyAndFullFileSystemsSayWhy) {
    const char *kWithMenu = "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n";
    const SmallFileSystem cases[] = {
        // Windows hibernated: its drive is mounted read-only.
        {"read_only_menu", "size=1m", true, true, FailedMessage("Read-only file system"),
         kWithMenu},
        {"read_only_no_folders", "size=1m", false, true,
         FailedMessage("the folder base could not be created (Read-only file system)"),
         "SoF2MP.exe\n"},
        // The root folder, SoF2MP.exe and base use up every inode.
        {"no_inodes", "size=1m,nr_inodes=3", false, false,
         FailedMessage("the folder " + (fs::path("base") / "mp").string() +
                       " could not be created (No space left on device)"),
         "SoF2MP.exe\nbase\n"},
        // Three pages: SoF2MP.exe, the old menu and the first block of the new
        // one. The rest of the new menu finds the disk full at the flush.
        {"disk_full_at_the_flush", "size=12k", true, false,
         FailedMessage("No space left on device"), kWithMenu},
    };
    for (const SmallFileSystem &fileSystem : cases) {
        SCOPED_TRACE(fileSystem.name);
        test::TestFolder game;
        const test::Mount mount = test::Mount::Tmpfs(game.Path(), fileSystem.options);
        if (!mount.Problem().empty()) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.Problem();
        }
        game.AddGameExecutable();
        if (fileSystem.withMenu) {
            game.WriteFile(kMenu, kOldMenu);
        }
        if (fileSystem.readOnly) {
            ASSERT_EQ(mount.MakeReadOnly(), "");
        }
        EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, fileSystem.message);
        EXPECT_EQ(game.Listing(), fileSystem.listing);
        if (fileSystem.withMenu) {
            EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), kOldMenu);
        }
    }
}

// Makes `game` a game folder, then saves there three times, reading each
// save back.
void SaveThreeTimesAndReadBack(const fs::path &game) {
    std::FILE *exe = std::fopen((game / "SoF2MP.exe").c_str(), "wb");
    ASSERT_NE(exe, nullptr);
    std::fclose(exe);
    for (const MenuChoices &choices : {MenuChoices{}, kChoices, kChoices}) {
        ASSERT_EQ(WriteRadioMenu(choices, game).message, kSaved);
        EXPECT_EQ(ReadRadioMenu(game).choices.positions, choices.positions);
    }
}

// Dual-boot players keep the game on a FAT or NTFS drive, mounted through FUSE
// or without Unix modes: copying the mode fails there, which must not fail the
// save (every save after the first one would).
TEST_F(AsRoot, SavesOnFatAndNtfsDrives) {
    for (const test::Drive drive : {test::Drive::Fat, test::Drive::Ntfs}) {
        SCOPED_TRACE(test::DriveName(drive));
        test::TestFolder place;
        const test::Mount mount = test::Mount::Image(place.Path(), drive);
        if (!mount.Problem().empty()) {
            GTEST_SKIP() << "cannot mount a " << test::DriveName(drive)
                         << " image here: " << mount.Problem();
        }
        const fs::path game = mount.Path();
        SaveThreeTimesAndReadBack(game);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &entry :
             fs::directory_iterator(game / kMenu.parent_path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << "something was left beside the menu";
    }
}

// Writes `bytes` to a new file at `path`, as a player's editor would. Not
// through O_TRUNC: fusefat does not truncate an open file.
void WriteWithEditor(const fs::path &path, const std::string &bytes) {
    std::error_code ignored;
    fs::remove(path, ignored);
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(bytes.c_str(), file);
    std::fclose(file);
}

// FAT through FUSE has no hard links (EPERM) and answers a rename that must
// not replace with EINVAL: each copy of a hand-made menu is then made by an
// exclusive create, and the save goes on. A second and a third hand edit get
// copies of their own; one that a failed save left half-written is left alone.
TEST_F(AsRoot, KeepsTheCopyOfAHandMadeMenuOnFatAndNtfsDrives) {
    for (const test::Drive drive : {test::Drive::Fat, test::Drive::Ntfs}) {
        SCOPED_TRACE(test::DriveName(drive));
        test::TestFolder place;
        const test::Mount mount = test::Mount::Image(place.Path(), drive);
        if (!mount.Problem().empty()) {
            GTEST_SKIP() << "cannot mount a " << test::DriveName(drive)
                         << " image here: " << mount.Problem();
        }
        const fs::path game = mount.Path();
        WriteWithEditor(game / "SoF2MP.exe", "");
        fs::create_directories(game / kMenu.parent_path());
        struct Edit {
            std::string menu;
            const char *copy;
            const char *halfWritten;
        };
        const Edit edits[] = {
            {"a hand-made menu\n", ".bak", nullptr},
            {"a second hand edit\n", ".2.bak", nullptr},
            {"a third hand edit\n", ".4.bak", ".3.bak"},
        };
        for (const Edit &edit : edits) {
            SCOPED_TRACE(edit.menu);
            WriteWithEditor(game / kMenu, edit.menu);
            if (edit.halfWritten != nullptr) {
                WriteWithEditor(game / (kMenu.string() + edit.halfWritten), "a thi");
            }
            const LoadedMenu start = ReadRadioMenu(game);
            EXPECT_EQ(WriteRadioMenu(kChoices, game, start.file).message,
                      std::string(kSaved) + "\nThe old menu was kept as " + kMenu.string() +
                          edit.copy + ".");
            EXPECT_EQ(test::ReadBytes(game / (kMenu.string() + edit.copy)), edit.menu);
            EXPECT_EQ(ReadRadioMenu(game).choices.positions, kChoices.positions);
        }
        EXPECT_EQ(test::ReadBytes(game / (kMenu.string() + ".bak")), edits[0].menu);
        EXPECT_EQ(test::ReadBytes(game / (kMenu.string() + ".2.bak")), edits[1].menu);
        EXPECT_EQ(test::ReadBytes(game / (kMenu.string() + ".3.bak")), "a thi");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &entry :
             fs::directory_iterator(game / kMenu.parent_path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 5u) << "something was left beside the menu and its copies";
    }
}

// Forgets every file the kernel is not using: a FUSE drive then gives each a
// new inode number. Empty on success, otherwise why not.
std::string DropCaches() {
    sync();
    std::FILE *caches = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (caches == nullptr) {
        return "cannot open /proc/sys/vm/drop_caches";
    }
    const bool written = std::fputs("2", caches) >= 0;
    return std::fclose(caches) == 0 && written ? "" : "cannot drop the caches";
}

// FAT through FUSE numbers a file anew once the kernel has forgotten it (as
// memory pressure or a remount makes it at any moment): saves from one window,
// each expecting what the one before left, never ask about a change that did
// not happen.
TEST_F(AsRoot, SavesFromOneWindowOnAFatDriveThatRenumbersItsFiles) {
    test::TestFolder place;
    const test::Mount mount = test::Mount::Image(place.Path(), test::Drive::Fat);
    if (!mount.Problem().empty()) {
        GTEST_SKIP() << "cannot mount a FAT image here: " << mount.Problem();
    }
    const fs::path game = mount.Path();
    WriteWithEditor(game / "SoF2MP.exe", "");
    fs::create_directories(game / kMenu.parent_path());
    WriteWithEditor(game / kMenu, kOldMenu);
    std::optional<FileState> expected = ReadRadioMenu(game).file;
    std::set<std::uint64_t> numbers{expected->identity->number};
    for (const int key : {1, 2, 3}) {
        SCOPED_TRACE(key);
        if (std::string problem = DropCaches(); !problem.empty()) {
            GTEST_SKIP() << problem;
        }
        numbers.insert(ReadRadioMenu(game).file.identity->number);
        const MenuChoices choices{CatalogueKind::Default, {key}, false};
        const SaveOutcome outcome = WriteRadioMenu(choices, game, expected);
        EXPECT_EQ(outcome.message, kSaved);
        EXPECT_EQ(test::ReadBytes(game / kMenu), RenderRadioMenu(choices));
        expected = outcome.menu;
    }
    EXPECT_GT(numbers.size(), 2u) << "the drive kept its numbers: this proves nothing";
}

// Another user's file at the copy's name, private to them, is left as it is:
// the player's save, which cannot even read it, takes the next name.
TEST_F(AsRoot, AnotherUsersFileAtTheCopysNameIsLeftAlone) {
    const test::Account nobody = test::Nobody();
    test::TestFolder place;
    fs::permissions(place.Path(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path game = place.Path() / "game";
    const fs::path state = place.Path() / "state";
    fs::create_directories(game / kMenu.parent_path());
    fs::create_directory(state);
    WriteWithEditor(game / "SoF2MP.exe", "");
    WriteWithEditor(game / kMenu, "a hand-made menu\n");
    for (const auto &entry : fs::recursive_directory_iterator(place.Path())) {
        ASSERT_EQ(chown(entry.path().c_str(), nobody.user, nobody.group), 0);
    }
    const fs::path theirs = game / (kMenu.string() + ".bak");
    WriteWithEditor(theirs, "another user's own file\n");
    ASSERT_EQ(chmod(theirs.c_str(), 0600), 0); // root's, private

    EXPECT_EQ(test::RunInChild([&] {
                  return setenv("XDG_STATE_HOME", state.c_str(), 1) == 0 && test::BecomeNobody() &&
                         WriteRadioMenu(kChoices, game).message ==
                             std::string(kSaved) + "\nThe old menu was kept as " + kMenu.string() +
                                 ".2.bak.";
              }),
              "");
    struct stat after {};
    ASSERT_EQ(stat(theirs.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(test::ReadBytes(theirs), "another user's own file\n");
    EXPECT_EQ(test::ReadBytes(game / (kMenu.string() + ".2.bak")), "a hand-made menu\n");
}

// In a group-writable game folder another member may copy the player's
// hand-made menu to the copy's name before the player's save, and rewrite it
// once the save is done: their file is no copy of the player's, whatever it
// holds, and the save keeps its own under the next name. The player's own file
// holding the menu counts as the copy; under sudo, whose copies take the
// menu's owner, so does one of the menu's owner's.
TEST_F(AsRoot, OnlyThePlayersOwnFileAtTheCopysNameCountsAsTheCopy) {
    const test::Account nobody = test::Nobody();
    const uid_t anotherMember = 4321;
    const std::string handMade = "a hand-made menu\n";
    struct Case {
        const char *name;
        bool underSudo;
        uid_t owner;
        const char *kept;
        uid_t menuOwner;
    };
    const Case cases[] = {
        {"another_members_copy", false, anotherMember, ".2.bak", nobody.user},
        {"roots_copy", false, 0, ".2.bak", nobody.user},
        {"the_players_own_copy", false, nobody.user, ".bak", nobody.user},
        // Saving another member's group-writable menu, whose copy is the
        // player's own file.
        {"the_menu_owners_copy", false, anotherMember, ".2.bak", anotherMember},
        {"under_sudo_another_members_copy", true, anotherMember, ".2.bak", nobody.user},
        {"under_sudo_the_menu_owners_copy", true, nobody.user, ".bak", nobody.user},
    };
    for (const Case &copied : cases) {
        SCOPED_TRACE(copied.name);
        test::TestFolder place;
        fs::permissions(place.Path(), fs::perms::others_exec, fs::perm_options::add);
        const fs::path game = place.Path() / "game";
        const fs::path state = place.Path() / "state";
        fs::create_directories(game / kMenu.parent_path());
        fs::create_directory(state);
        ASSERT_EQ(chown(state.c_str(), nobody.user, nobody.group), 0);
        WriteWithEditor(game / "SoF2MP.exe", "");
        for (const fs::path &level :
             {game, game / "base", game / "base" / "mp", game / kMenu.parent_path()}) {
            ASSERT_EQ(chown(level.c_str(), 0, nobody.group), 0);
            ASSERT_EQ(chmod(level.c_str(), 02775), 0);
        }
        const fs::path menu = game / kMenu;
        WriteWithEditor(menu, handMade);
        ASSERT_EQ(chown(menu.c_str(), copied.menuOwner, nobody.group), 0);
        ASSERT_EQ(chmod(menu.c_str(), 0664), 0);
        const fs::path theirs = fs::path(menu) += ".bak";
        WriteWithEditor(theirs, handMade);
        ASSERT_EQ(chown(theirs.c_str(), copied.owner, nobody.group), 0);
        ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);

        EXPECT_EQ(test::RunInChild([&] {
                      return setenv("XDG_STATE_HOME", state.c_str(), 1) == 0 &&
                             (copied.underSudo || test::BecomeNobody()) &&
                             WriteRadioMenu(kChoices, game).message ==
                                 std::string(kSaved) + "\nThe old menu was kept as " +
                                     kMenu.string() + copied.kept + ".";
                  }),
                  "");
        struct stat after {};
        ASSERT_EQ(stat(theirs.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, copied.owner);
        EXPECT_EQ(test::ReadBytes(theirs), handMade);
        const fs::path kept = fs::path(menu) += copied.kept;
        ASSERT_EQ(stat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, copied.underSudo ? copied.menuOwner : nobody.user);
        EXPECT_EQ(test::ReadBytes(kept), handMade);
    }
}

// A program run through setpriv as `account`, in a process group of its own;
// it holds `file` once it has written a line to its output. Killed, with the
// group, when the holder ends.
class HeldAsAnotherUser {
public:
    HeldAsAnotherUser(test::Account account, std::vector<std::string> program) {
        int output[2];
        EXPECT_EQ(pipe(output), 0);
        std::vector<std::string> words = {"setpriv", "--reuid=" + std::to_string(account.user),
                                          "--regid=" + std::to_string(account.group),
                                          "--clear-groups", "--"};
        words.insert(words.end(), program.begin(), program.end());
        m_holder = fork();
        EXPECT_NE(m_holder, -1);
        if (m_holder == 0) {
            setpgid(0, 0);
            dup2(output[1], STDOUT_FILENO);
            std::vector<char *> argv;
            for (std::string &word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        char line[16] = {};
        m_held = read(output[0], line, sizeof line) > 0;
        close(output[0]);
    }
    HeldAsAnotherUser(const HeldAsAnotherUser &) = delete;
    HeldAsAnotherUser &operator=(const HeldAsAnotherUser &) = delete;
    ~HeldAsAnotherUser() {
        kill(-m_holder, SIGKILL);
        waitpid(m_holder, nullptr, 0);
    }

    [[nodiscard]] bool Held() const { return m_held; }

private:
    pid_t m_holder = -1;
    bool m_held = false;
};

// Another user who may only read the menu locks it, for as long as they like:
// an flock (exclusive, on a descriptor for reading) and a read lock through
// fcntl. Neither holds up the player's save.
TEST_F(AsRoot, AnotherUsersLockOnAReadableMenuHoldsUpNoSave) {
    struct Case {
        const char *name;
        std::vector<std::string> program;
    };
    const std::string readLock = "import fcntl, sys, time\n"
                                 "menu = open(sys.argv[1])\n"
                                 "fcntl.lockf(menu, fcntl.LOCK_SH)\n"
                                 "print('held', flush=True)\n"
                                 "time.sleep(600)\n";
    test::TestFolder place;
    fs::permissions(place.Path(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path game = place.Path() / "game";
    const fs::path menu = game / kMenu;
    const Case cases[] = {
        {"flock", {"flock", "--exclusive", menu.string(), "sh", "-c", "echo held; exec sleep 600"}},
        {"read_lock", {"/usr/bin/python3", "-c", readLock, menu.string()}},
    };
    test::TestFolder state;
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    for (const Case &lock : cases) {
        SCOPED_TRACE(lock.name);
        fs::remove_all(game);
        fs::create_directories(menu.parent_path());
        WriteWithEditor(game / "SoF2MP.exe", "");
        WriteWithEditor(menu, kOldMenu);
        ASSERT_EQ(chmod(menu.c_str(), 0644), 0);
        const HeldAsAnotherUser holder(test::Nobody(), lock.program);
        ASSERT_TRUE(holder.Held()) << "the other user could not lock the menu";

        const auto start = std::chrono::steady_clock::now();
        const SaveOutcome outcome = WriteRadioMenu(kChoices, game);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(outcome.message, kSaved);
        // Generous for a loaded machine: the menu's own lock is waited for a
        // quarter of a second at most.
        EXPECT_LT(seconds, 1.5);
        EXPECT_EQ(ReadRadioMenu(game).choices.positions, kChoices.positions);
    }
    unsetenv("XDG_STATE_HOME");
}

// The kernel's vfat driver refuses a mode change with EPERM, and the folder
// flush with EINVAL on some kernels: neither may fail the save.
TEST_F(AsRoot, SavesOnAKernelMountedFatDrive) {
    test::TestFolder place;
    const test::Mount mount = test::Mount::KernelFat(place.Path());
    if (!mount.Problem().empty()) {
        GTEST_SKIP() << "cannot mount a FAT image with the kernel's driver here: "
                     << mount.Problem();
    }
    SaveThreeTimesAndReadBack(mount.Path());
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
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    void LockMenuFolder() const {
        fs::permissions(m_game.Path() / kMenu.parent_path(),
                        fs::perms::owner_read | fs::perms::owner_exec);
    }

    test::TestFolder m_game;
    test::TestFolder m_state; // where saves in place keep their journal
};

// The journals' folder never depends on the folder the program was started
// in: a relative XDG_STATE_HOME is ignored, as the XDG rules say, for the one
// under the home. (Root's is ignored anyway unless it leads to root's own
// folders.)
TEST_F(Unprivileged, ARelativeStateHomeIsIgnored) {
    const test::TestFolder home;
    const test::TestFolder started;
    const fs::path wasIn = fs::current_path();
    const char *wasHome = std::getenv("HOME");
    const std::string homeBefore = wasHome != nullptr ? wasHome : "";
    setenv("XDG_STATE_HOME", "state", 1);
    setenv("HOME", home.Path().c_str(), 1);
    fs::current_path(started.Path());
    fs::create_hard_link(m_game.Path() / kMenu,
                         m_game.Path() / "shared.menu"); // a save with a journal

    const SaveOutcome outcome = WriteRadioMenu(kChoices, m_game.Path());
    fs::current_path(wasIn);
    if (wasHome != nullptr) {
        setenv("HOME", homeBefore.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    EXPECT_EQ(outcome.message, kSaved);
    EXPECT_EQ(started.Listing(), "");
    EXPECT_TRUE(fs::is_directory(home.Path() / ".local/state/varnholt"));
}

// No new file may be made in the folder, but the menu itself may be written:
// the save overwrites it in place.
TEST_F(Unprivileged, SavesInPlaceWhenOnlyTheFileMayBeWritten) {
    LockMenuFolder();
    const std::string listing = m_game.Listing();
    struct stat before {};
    ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &before), 0);

    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message, kSaved);
    EXPECT_EQ(test::FirstDifference(test::Fixture("default.menu"),
                                    test::ReadBytes(m_game.Path() / kMenu)),
              "");
    EXPECT_EQ(m_game.Listing(), listing);
    struct stat after {};
    ASSERT_EQ(stat((m_game.Path() / kMenu).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(Unprivileged, AnInPlaceSaveThatFailsHalfwayPutsTheOldMenuBack) {
    // Shorter than the new menu, so that the journal takes it within the limit.
    m_game.WriteFile(kMenu, RenderRadioMenu(MenuChoices{}));
    LockMenuFolder();
    const std::string before = m_game.Snapshot();
    const std::size_t size = RenderRadioMenu(kChoices).size();
    EXPECT_EQ(test::RunInChild([&] {
                  LimitFileSize(size - 100);
                  return WriteRadioMenu(kChoices, m_game.Path()).message ==
                         FailedMessage("File too large");
              }),
              "");
    EXPECT_EQ(m_game.Snapshot(), before);
}

// The limit also stops the old bytes from going to the journal: then the menu
// is not touched at all, rather than overwritten without a way back.
TEST_F(Unprivileged, AnInPlaceSaveThatCannotKeepTheOldMenuAsideChangesNothing) {
    ASSERT_GT(kOldMenu.size(), 5000U);
    LockMenuFolder();
    const std::string before = m_game.Snapshot();
    EXPECT_EQ(test::RunInChild([&] {
                  LimitFileSize(5000);
                  return WriteRadioMenu(kChoices, m_game.Path()).message ==
                         FailedMessage("its old contents could not be kept in " +
                                       (m_state.Path() / "varnholt").string() +
                                       " for a save in place (File too large)");
              }),
              "");
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(Unprivileged, MenuFileWritableOnlyByOthers) {
    // A write bit for others alone does not let the file's owner write it.
    fs::permissions(m_game.Path() / kMenu, fs::perms::owner_read | fs::perms::others_write);
    const std::string before = m_game.Snapshot();
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              FailedMessage("Permission denied"));
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(Unprivileged, NamesTheFolderThatCouldNotBeCreated) {
    fs::remove_all(m_game.Path() / "base");
    fs::create_directories(m_game.Path() / "base" / "mp");
    fs::permissions(m_game.Path() / "base" / "mp", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = m_game.Snapshot();
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              FailedMessage("the folder " + kMenu.parent_path().string() +
                            " could not be created (Permission denied)"));
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(Unprivileged, FollowsItsOwnLink) {
    m_game.WriteFile("shared/radio.menu", kOldMenu);
    fs::remove(m_game.Path() / kMenu);
    fs::create_symlink("../../../shared/radio.menu", m_game.Path() / kMenu);
    EXPECT_EQ(WriteRadioMenu(kChoices, m_game.Path()).message, kSaved);
    EXPECT_TRUE(fs::is_symlink(m_game.Path() / kMenu));
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices.positions, kChoices.positions);
}

// Whether it is a menu of this program's, and so needs no copy, cannot be
// told: it is left alone.
TEST_F(Unprivileged, AMenuThatCannotBeReadIsNotReplaced) {
    fs::permissions(m_game.Path() / kMenu, fs::perms::owner_write);
    const std::string listing = m_game.Listing();
    EXPECT_EQ(WriteRadioMenu(MenuChoices{}, m_game.Path()).message,
              FailedMessage("the current menu could not be read to see whether to keep a copy "
                            "(Permission denied)"));
    EXPECT_EQ(m_game.Listing(), listing);
    fs::permissions(m_game.Path() / kMenu, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(test::ReadBytes(m_game.Path() / kMenu), kOldMenu);
}

TEST_F(Unprivileged, UnreadableMenuGivesDefaultsAndSaysWhy) {
    fs::permissions(m_game.Path() / kMenu, fs::perms::none);
    const LoadedMenu loaded = ReadRadioMenu(m_game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    ASSERT_TRUE(loaded.problem.has_value());
    EXPECT_EQ(*loaded.problem, "Could not read " + kMenu.string() +
                                   ": Permission denied.\nThe lists start without choices.");
}

// The code that decisions take: each way the system refuses this user.
TEST_F(Unprivileged, EveryDeniedAccessCarriesItsCode) {
    const fs::path menu = m_game.Path() / kMenu;
    const auto replace = [this](const ReplacePolicy &policy) {
        return ReplaceFileBelow(m_game.Path(), kMenu, "new\r\n", policy);
    };
    ReplacePolicy copyFirst;
    copyFirst.keepCopyFirst = [](std::string_view) { return true; };

    fs::permissions(menu, fs::perms::owner_read | fs::perms::others_write);
    const ReplaceOutcome unwritable = replace(ReplacePolicy{});
    ASSERT_TRUE(unwritable.failure);
    EXPECT_EQ(unwritable.failure->code, FailureCode::AccessDenied) << unwritable.failure->reason;

    fs::permissions(menu, fs::perms::owner_write);
    const ReplaceOutcome unreadable = replace(copyFirst);
    ASSERT_TRUE(unreadable.copyFailure);
    EXPECT_EQ(unreadable.copyFailure->code, FailureCode::AccessDenied)
        << unreadable.copyFailure->reason;
    const ReadOutcome read = ReadFileBelow(m_game.Path(), kMenu, 1024);
    ASSERT_EQ(read.status, ReadOutcome::Status::Failed);
    EXPECT_EQ(read.code, FailureCode::AccessDenied) << read.reason;

    // No new menu may be made in the folder.
    fs::remove(menu);
    LockMenuFolder();
    const ReplaceOutcome uncreated = replace(ReplacePolicy{});
    ASSERT_TRUE(uncreated.failure);
    EXPECT_EQ(uncreated.failure->code, FailureCode::AccessDenied) << uncreated.failure->reason;

    // Nor the folder that holds it.
    fs::permissions(m_game.Path() / kMenu.parent_path(), fs::perms::owner_all);
    fs::remove_all(m_game.Path() / kMenu.parent_path());
    fs::permissions(m_game.Path() / kMenu.parent_path().parent_path(),
                    fs::perms::owner_read | fs::perms::owner_exec);
    const ReplaceOutcome unmade = replace(ReplacePolicy{});
    ASSERT_TRUE(unmade.failure);
    EXPECT_EQ(unmade.failure->code, FailureCode::AccessDenied) << unmade.failure->reason;
}

} // namespace
} // namespace varnholt
