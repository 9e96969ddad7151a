#include "WriteRadioMenu.h"

#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
constexpr std::string_view kSaved = "Radio Menu is now changed";
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};

TEST(WriteRadioMenu, RefusesOutsideTheGameFolderAndTouchesNothing) {
    test::TestFolder notGame;
    fs::create_directory(notGame.Path() / "SoF2MP.exe"); // a folder does not count
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, notGame.Path());
    EXPECT_EQ(outcome.result, SaveOutcome::Result::NotGameFolder);
#ifdef _WIN32
    // Windows names the folder that lacks the game.
    const std::u8string folder = notGame.Path().u8string();
    EXPECT_EQ(outcome.message, "Error! Place this program in SoFII folder\nSoF2MP.exe is not in " +
                                   std::string(folder.begin(), folder.end()) + ".");
#else
    EXPECT_EQ(outcome.message, "Error! Place this program in SoFII folder");
#endif
    EXPECT_EQ(notGame.Listing(), "SoF2MP.exe\n");
}

TEST(WriteRadioMenu, CreatesTheFoldersAndTheMenu) {
    test::TestFolder game;
    game.AddGameExecutable();
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, game.Path());
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved);
    EXPECT_EQ(outcome.message, kSaved);
    EXPECT_EQ(game.Listing(),
              "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n");
    EXPECT_EQ(
        test::FirstDifference(test::Fixture("default.menu"), test::ReadBytes(game.Path() / kMenu)),
        "");
}

TEST(WriteRadioMenu, ReplacesALongerOlderFileWhole) {
    test::TestFolder game;
    game.AddGameExecutable();
    // A menu of this program's with the panel, so no copy is kept.
    game.WriteFile(kMenu, test::Fixture("voice-manager-panel.menu"));
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, game.Path()).result, SaveOutcome::Result::Saved);
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, game.Path()).result, SaveOutcome::Result::Saved);
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), test::Fixture("default.menu"));
    EXPECT_EQ(game.Listing(),
              "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n");
}

#ifndef _WIN32 // Windows keeps only a read-only flag
TEST(WriteRadioMenu, KeepsTheMenuFilePermissions) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, "old");
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(game.Path() / kMenu, mode);
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, game.Path()).result, SaveOutcome::Result::Saved);
    EXPECT_EQ(fs::status(game.Path() / kMenu).permissions(), mode);
}
#endif

TEST(WriteRadioMenu, WhatIsSavedIsReadBack) {
    const MenuChoices cases[] = {
        {},
        {CatalogueKind::Default, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {CatalogueKind::Default, {21, 20, 19, 18, 17, 16, 15, 14, 13, 12}, true},
        {CatalogueKind::Default, {11, 0, 0, 0, 0, 0, 0, 0, 0, 21}, true},
        {CatalogueKind::VoiceManager, {}, true},
        {CatalogueKind::VoiceManager, {1, 64, 14, 52, 0, 23, 24, 59, 38, 43}, false},
        {CatalogueKind::VoiceManager, {55, 56, 57, 58, 60, 61, 62, 63, 64, 2}, true},
    };
    for (const MenuChoices &saved : cases) {
        test::TestFolder game;
        game.AddGameExecutable();
        ASSERT_EQ(WriteRadioMenu(saved, game.Path()).result, SaveOutcome::Result::Saved);
        const LoadedMenu loaded = ReadRadioMenu(game.Path());
        MenuChoices expected = saved;
        expected.transparent = true; // not read back
        EXPECT_EQ(loaded.choices, expected);
        EXPECT_EQ(loaded.problem, std::nullopt);
    }
}

// Each case breaks the save in a way that root cannot bypass either.
struct BrokenFolder {
    const char *name;
    void (*breakIt)(const test::TestFolder &game);
    std::string reason;
};

const BrokenFolder kBrokenFolders[] = {
    {"base_is_a_file", [](const test::TestFolder &game) { game.WriteFile("base", "old"); },
     "the folder base could not be created: a file of that name is in the way"},
    {"ui_is_a_file", [](const test::TestFolder &game) { game.WriteFile("base/mp/ui", "old"); },
     "the folder " + (fs::path("base") / "mp" / "ui").string() +
         " could not be created: a file of that name is in the way"},
    {"menu_is_a_folder",
     [](const test::TestFolder &game) { fs::create_directories(game.Path() / kMenu); },
     "a folder of that name is in the way"},
    {"menu_is_read_only",
     [](const test::TestFolder &game) {
         game.WriteFile(kMenu, "old");
         fs::permissions(game.Path() / kMenu, fs::perms::owner_read | fs::perms::group_read);
     },
#ifdef _WIN32
     "the file is marked \"Read-only\"; clear \"Read-only\" in its Properties (right-click it in "
     "File Explorer) and press OK again"},
#else
     "the file is read-only"},
#endif
};

TEST(WriteRadioMenu, AFailedSaveSaysWhyAndChangesNothing) {
    for (const BrokenFolder &broken : kBrokenFolders) {
        SCOPED_TRACE(broken.name);
        test::TestFolder game;
        game.AddGameExecutable();
        broken.breakIt(game);
        const std::string before = game.Snapshot();
        const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, game.Path());
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
        const std::string start = "Could not save " + kMenu.string() + ": ";
        EXPECT_EQ(outcome.message, start + broken.reason + ".\nThe radio menu was not changed.");
        EXPECT_EQ(game.Snapshot(), before);
    }
}

// A menu holding no line that the reader acts on is kept once as a copy.
struct OldMenu {
    const char *name;
    std::string bytes;
    bool kept;
};

TEST(WriteRadioMenu, KeepsACopyOfAMenuItCannotRead) {
    const std::string ownMenu = test::Fixture("voice-manager-panel.menu");
    std::string lfOnly = ownMenu;
    std::erase(lfOnly, '\r'); // an editor changed the line ends: nothing reads back
    const OldMenu cases[] = {
        {"hand_made", "menuDef { name radio }\r\n", true},
        {"line_feeds_only", lfOnly, true},
        {"own_menu", ownMenu, false},
        {"only_a_marker_line", "// SoF2 voice manager commands\r\n", true},
        {"own_menu_and_a_line_of_the_players", ownMenu + "// mine\r\n", true},
        {"one_command_line", "\t\t\t\texec \"cmd vsay_team grenade\"\r\n", true},
        {"empty", "", false},
    };
    const fs::path backup = fs::path(kMenu) += ".bak";
    for (const OldMenu &old : cases) {
        SCOPED_TRACE(old.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, old.bytes);
        const SaveOutcome first = WriteRadioMenu(MenuChoices{}, game.Path());
        EXPECT_EQ(first.result, SaveOutcome::Result::Saved);
        EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), test::Fixture("default.menu"));
        if (!old.kept) {
            EXPECT_EQ(first.message, kSaved);
            EXPECT_FALSE(fs::exists(game.Path() / backup));
            continue;
        }
        EXPECT_EQ(first.message,
                  std::string(kSaved) + "\nThe old menu was kept as " + backup.string() + ".");
        EXPECT_EQ(test::ReadBytes(game.Path() / backup), old.bytes);
        // The menu is this program's now: later saves replace it without a copy.
        const SaveOutcome second = WriteRadioMenu(MenuChoices{}, game.Path());
        EXPECT_EQ(second.message, kSaved);
        EXPECT_EQ(test::ReadBytes(game.Path() / backup), old.bytes);
    }
}

#ifndef _WIN32 // Windows keeps only a read-only flag
TEST(WriteRadioMenu, TheCopyIsAsPrivateAsTheMenu) {
    const fs::path backup = fs::path(kMenu) += ".bak";
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, "menuDef { name radio }\r\n");
    const auto mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(game.Path() / kMenu, mode);
    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, game.Path()).result, SaveOutcome::Result::Saved);
    EXPECT_EQ(fs::status(game.Path() / backup).permissions(), mode);
}
#endif

fs::path CopyOfTheMenu(const char *suffix) {
    return fs::path(kMenu) += suffix;
}

std::string KeptAs(const fs::path &copy) {
    return std::string(kSaved) + "\nThe old menu was kept as " + copy.string() + ".";
}

// Every menu the writer cannot reproduce is kept whole: a second and a third
// hand edit, each read at a start and saved with OK, go to names of their own,
// and no earlier copy is written over. The same hand-made menu once more counts
// as kept by the copy that holds it.
TEST(WriteRadioMenu, EveryHandEditIsKeptUnderANameOfItsOwn) {
    struct Edit {
        const char *name;
        std::string menu;
        fs::path copy;
    };
    const Edit edits[] = {
        {"first_hand_edit", "menuDef { name radio }\r\n", CopyOfTheMenu(".bak")},
        {"second_hand_edit", "// mine\r\nmenuDef { name radio }\r\n", CopyOfTheMenu(".2.bak")},
        {"third_hand_edit", "a menu from a forum post\n", CopyOfTheMenu(".3.bak")},
        {"the_second_again", "// mine\r\nmenuDef { name radio }\r\n", CopyOfTheMenu(".2.bak")},
    };
    test::TestFolder game;
    game.AddGameExecutable();
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        game.WriteFile(kMenu, edit.menu);
        const LoadedMenu start = ReadRadioMenu(game.Path());
        const SaveOutcome ok = WriteRadioMenu(kChoices, game.Path(), start.file);
        EXPECT_EQ(ok.result, SaveOutcome::Result::Saved);
        EXPECT_EQ(ok.message, KeptAs(edit.copy));
        EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), RenderRadioMenu(kChoices));
        for (const Edit &earlier : edits) {
            if (fs::exists(game.Path() / earlier.copy)) {
                EXPECT_EQ(test::ReadBytes(game.Path() / earlier.copy),
                          earlier.copy == edits[1].copy ? edits[1].menu : earlier.menu);
            }
        }
    }
    EXPECT_FALSE(fs::exists(game.Path() / CopyOfTheMenu(".4.bak")));
}

// Whatever stands at a copy's name is left as it was, and the copy takes the
// next name where nothing stands: an older copy, a copy that a failed save
// left half-written, a folder, a link (to a file, to nothing), a FIFO.
TEST(WriteRadioMenu, WhatStandsAtACopysNameIsLeftAloneAndTheNextNameTaken) {
    const std::string handMade = "menuDef { name radio }\r\n";
    struct Case {
        const char *name;
        std::function<void(const test::TestFolder &, const fs::path &)> plant;
    };
    const auto file = [](std::string bytes) {
        return [bytes](const test::TestFolder &game, const fs::path &at) {
            game.WriteFile(at, bytes);
        };
    };
    const std::vector<Case> cases = {
        {"an_older_copy", file("an older copy")},
        {"a_half_written_copy", file(handMade.substr(0, 10))},
        {"a_longer_copy", file(handMade + "and more")},
        {"another_copy_of_the_same_size", file(std::string(handMade.size(), 'x'))},
        {"a_folder",
         [](const test::TestFolder &game, const fs::path &at) {
             fs::create_directories(game.Path() / at);
             game.WriteFile(at / "inside", "kept");
         }},
#ifndef _WIN32
        {"a_link_to_a_file",
         [](const test::TestFolder &game, const fs::path &at) {
             game.WriteFile("precious", "not to be written");
             fs::create_symlink(game.Path() / "precious", game.Path() / at);
         }},
        {"a_link_to_nothing",
         [](const test::TestFolder &game, const fs::path &at) {
             fs::create_symlink(game.Path() / "missing", game.Path() / at);
         }},
        {"a_fifo",
         [](const test::TestFolder &game, const fs::path &at) {
             ASSERT_EQ(mkfifo((game.Path() / at).c_str(), 0644), 0);
         }},
#endif
    };
    for (const Case &taken : cases) {
        for (const int names : {1, 2}) {
            SCOPED_TRACE(std::string(taken.name) + (names == 1 ? "" : " at both first names"));
            test::TestFolder game;
            game.AddGameExecutable();
            game.WriteFile(kMenu, handMade);
            taken.plant(game, CopyOfTheMenu(".bak"));
            if (names == 2) {
                taken.plant(game, CopyOfTheMenu(".2.bak"));
            }
            const fs::path copy = CopyOfTheMenu(names == 1 ? ".2.bak" : ".3.bak");
            const std::string before = game.Snapshot();

            EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, KeptAs(copy));
            EXPECT_EQ(test::ReadBytes(game.Path() / copy), handMade);
            EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), RenderRadioMenu(kChoices));
            // All else as it was: with the menu put back and the new copy gone,
            // the folder is what it was before the save.
            fs::remove(game.Path() / copy);
            game.WriteFile(kMenu, handMade);
            EXPECT_EQ(game.Snapshot(), before);
        }
    }
}

// With every name taken the save stops and says what to do. A name freed below
// the last is not taken, as the numbers give the copies' order; once the last
// is free again, the copy takes it.
TEST(WriteRadioMenu, WithEveryCopysNameTakenTheSaveStopsAndSaysSo) {
    const std::string handMade = "menuDef { name radio }\r\n";
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, handMade);
    game.WriteFile(CopyOfTheMenu(".bak"), "an older copy");
    for (int number = 2; number <= 1000; ++number) {
        game.WriteFile(CopyOfTheMenu(("." + std::to_string(number) + ".bak").c_str()),
                       "an older copy");
    }
    const std::string refused =
        "Could not save " + kMenu.string() +
        ": the current menu was not written by this program, and it could not be kept as " +
        CopyOfTheMenu(".1000.bak").string() +
        " (a copy already has this name, the last one a copy may take; move the copies "
        "elsewhere).\nThe radio menu was not changed.";
    std::string before = game.Snapshot();
    EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, refused);
    EXPECT_EQ(game.Snapshot(), before);

    fs::remove(game.Path() / CopyOfTheMenu(".500.bak"));
    before = game.Snapshot();
    EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, refused);
    EXPECT_EQ(game.Snapshot(), before);

    fs::remove(game.Path() / CopyOfTheMenu(".1000.bak"));
    EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message, KeptAs(CopyOfTheMenu(".1000.bak")));
    EXPECT_EQ(test::ReadBytes(game.Path() / CopyOfTheMenu(".1000.bak")), handMade);
    EXPECT_FALSE(fs::exists(game.Path() / CopyOfTheMenu(".500.bak")));
}

// The numbers give the copies' order, the highest the latest: a copy takes
// the number after the highest there, whatever was removed below it. Names of
// no copy's form give no number.
TEST(WriteRadioMenu, ACopyTakesTheNumberAfterTheHighestThere) {
    const std::string handMade = "menuDef { name radio }\r\n";
    struct Case {
        const char *name;
        std::vector<const char *> there;
        const char *copy;
    };
    const Case cases[] = {
        {"the_first_removed", {".2.bak", ".3.bak"}, ".4.bak"},
        {"a_gap_below_the_highest", {".bak", ".3.bak"}, ".4.bak"},
        {"only_a_later_one", {".7.bak"}, ".8.bak"},
        {"no_copys_names", {".1.bak", ".02.bak", ".1001.bak", ".7.bak.old"}, ".bak"},
    };
    for (const Case &copies : cases) {
        SCOPED_TRACE(copies.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, handMade);
        for (const char *suffix : copies.there) {
            game.WriteFile(CopyOfTheMenu(suffix), "an older copy");
        }
        EXPECT_EQ(WriteRadioMenu(kChoices, game.Path()).message,
                  KeptAs(CopyOfTheMenu(copies.copy)));
        EXPECT_EQ(test::ReadBytes(game.Path() / CopyOfTheMenu(copies.copy)), handMade);
        for (const char *suffix : copies.there) {
            EXPECT_EQ(test::ReadBytes(game.Path() / CopyOfTheMenu(suffix)), "an older copy");
        }
    }
}

TEST(WriteRadioMenu, RemovesOnlyItsOwnLeftovers) {
    const fs::path ui = fs::path("base") / "mp" / "ui";
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, test::Fixture("default.menu"));
    // What a save killed before its rename leaves behind, and names it must spare.
    game.WriteFile(ui / "ingame_radio.menu.varnholt-2147483646.tmp", RenderRadioMenu(kChoices));
    game.WriteFile(ui / "ingame_radio.menu.varnholt-7.tmp", "");
    const char *spared[] = {
        "ingame_radio.menu.varnholt-.tmp",      "ingame_radio.menu.varnholt-12a.tmp",
        "ingame_radio.menu.varnholt-7.tmp.old", "other.menu.varnholt-7.tmp",
        "xingame_radio.menu.varnholt-7.tmp",
    };
    for (const char *name : spared) {
        game.WriteFile(ui / name, "not ours");
    }
    fs::create_directory(game.Path() / ui / "ingame_radio.menu.varnholt-8.tmp");

    ASSERT_EQ(WriteRadioMenu(MenuChoices{}, game.Path()).result, SaveOutcome::Result::Saved);
    std::string expected = "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n";
    std::set<std::string> names(std::begin(spared), std::end(spared));
    names.insert("ingame_radio.menu.varnholt-8.tmp");
    for (const std::string &name : names) {
        expected += "base/mp/ui/" + name + "\n";
    }
    EXPECT_EQ(game.Listing(), expected);
}

// A save killed while it wrote the copy of a hand-made menu leaves that copy
// cut short under a temporary name of the first copy's: the menu it copied is
// still there, so the next save removes it without keeping it or speaking of
// it, and makes its own copy at the first free number.
TEST(WriteRadioMenu, ACopyCutShortIsRemovedWithoutAWord) {
    const std::string handMade = "// my own menu\r\nmenuDef { name radio }\r\n";
    const fs::path cut = fs::path(kMenu).parent_path() / "ingame_radio.menu.bak.varnholt-7.tmp";
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, handMade);
    game.WriteFile(cut, handMade.substr(0, 10));

    const LoadedMenu start = ReadRadioMenu(game.Path());
    EXPECT_EQ(start.problem, std::nullopt);
    const SaveOutcome ok = WriteRadioMenu(kChoices, game.Path(), start.file);
    const fs::path bak = fs::path(kMenu) += ".bak";
    EXPECT_EQ(ok.message, std::string(kSaved) + "\nThe old menu was kept as " + bak.string() + ".");
    EXPECT_EQ(test::ReadBytes(game.Path() / bak), handMade);
    EXPECT_EQ(game.Listing().find(".tmp"), std::string::npos) << game.Listing();
    EXPECT_FALSE(fs::exists(game.Path() / (fs::path(kMenu) += ".2.bak")));
}

// A save told what the menu was when the window read it replaces only that.
// Anything since (another window's save, an editor's, a menu removed or put
// there) stops it before it writes anything, with what it found; a save told
// that replaces it.
TEST(WriteRadioMenu, ReplacesOnlyTheMenuItWasToldToExpect) {
    const std::string theirs = test::Fixture("voice-manager-panel.menu");
    const std::string start = test::Fixture("default-all-chosen.menu");
    struct Case {
        const char *name;
        std::optional<std::string> before;
        std::function<void(const test::TestFolder &)> meanwhile;
    };
    const auto replaceWith = [](std::string bytes) {
        return [bytes](const test::TestFolder &game) {
            // A new file that takes the menu's name, as editors and saves do.
            game.WriteFile("base/mp/ui/new.menu", bytes);
            fs::rename(game.Path() / "base/mp/ui/new.menu", game.Path() / kMenu);
        };
    };
    const Case cases[] = {
        {"another_save", start, replaceWith(theirs)},
        {"written_in_place", start,
         [&theirs](const test::TestFolder &game) { game.WriteFile(kMenu, theirs); }},
        {"removed", start, [](const test::TestFolder &game) { fs::remove(game.Path() / kMenu); }},
        {"put_where_there_was_none", std::nullopt, replaceWith(theirs)},
    };
    const MenuChoices mine{CatalogueKind::Default, {12}, true};
    for (const Case &change : cases) {
        SCOPED_TRACE(change.name);
        test::TestFolder game;
        game.AddGameExecutable();
        fs::create_directories(game.Path() / "base/mp/ui");
        if (change.before) {
            game.WriteFile(kMenu, *change.before);
        }
        const LoadedMenu loaded = ReadRadioMenu(game.Path());
        EXPECT_EQ(loaded.file.Exists(), change.before.has_value());
        change.meanwhile(game);
        const std::string snapshot = game.Snapshot();

        const SaveOutcome refused = WriteRadioMenu(mine, game.Path(), loaded.file);
        EXPECT_EQ(refused.result, SaveOutcome::Result::MenuChanged);
        EXPECT_EQ(game.Snapshot(), snapshot);
        ASSERT_TRUE(refused.menu);
        EXPECT_EQ(*refused.menu, ReadRadioMenu(game.Path()).file);

        const SaveOutcome agreed = WriteRadioMenu(mine, game.Path(), refused.menu);
        EXPECT_EQ(agreed.result, SaveOutcome::Result::Saved) << agreed.message;
        EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), RenderRadioMenu(mine));
        // What the save left is what the next one expects, and nothing else.
        ASSERT_TRUE(agreed.menu);
        EXPECT_EQ(*agreed.menu, ReadRadioMenu(game.Path()).file);
        EXPECT_EQ(WriteRadioMenu(mine, game.Path(), loaded.file).result,
                  SaveOutcome::Result::MenuChanged);
        EXPECT_EQ(WriteRadioMenu(mine, game.Path(), agreed.menu).result,
                  SaveOutcome::Result::Saved);
    }
}

// What the window read is the bytes: another file holding the same bytes (as
// a drive that renumbers its files gives, or an editor that saved without a
// change) is the same menu, and the save goes ahead without a question.
TEST(WriteRadioMenu, TheSameBytesInAnotherFileAreTheSameMenu) {
    const std::string start = test::Fixture("default-all-chosen.menu");
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, start);
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    game.WriteFile("base/mp/ui/new.menu", start);
    fs::rename(game.Path() / "base/mp/ui/new.menu", game.Path() / kMenu);
    ASSERT_NE(ReadRadioMenu(game.Path()).file.identity, loaded.file.identity);

    const MenuChoices mine{CatalogueKind::Default, {12}, true};
    const SaveOutcome saved = WriteRadioMenu(mine, game.Path(), loaded.file);
    EXPECT_EQ(saved.result, SaveOutcome::Result::Saved) << saved.message;
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), RenderRadioMenu(mine));
}

} // namespace
} // namespace varnholt
