#include "WriteRadioMenu.h"

#include "ReadRadioMenu.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
constexpr std::string_view kSaved = "Radio Menu is now changed";

TEST(WriteRadioMenu, RefusesOutsideTheGameFolderAndTouchesNothing) {
    test::TestFolder notGame;
    fs::create_directory(notGame.Path() / "SoF2MP.exe"); // a folder does not count
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, notGame.Path());
    EXPECT_EQ(outcome.result, SaveOutcome::Result::NotGameFolder);
    EXPECT_EQ(outcome.message, "Error! Place this program in SoFII folder");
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
    game.WriteFile(kMenu, std::string(100000, 'x'));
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

#ifdef _WIN32
constexpr std::string_view kNotADirectory = "";
#else
constexpr std::string_view kNotADirectory = "Not a directory";
#endif

// Each case breaks the save in a way that root cannot bypass either. An empty
// reason stands for the operating system's own words, which differ by platform.
struct BrokenFolder {
    const char *name;
    void (*breakIt)(const test::TestFolder &game);
    std::string_view reason;
};

const BrokenFolder kBrokenFolders[] = {
    {"base_is_a_file", [](const test::TestFolder &game) { game.WriteFile("base", "old"); },
     kNotADirectory},
    {"ui_is_a_file", [](const test::TestFolder &game) { game.WriteFile("base/mp/ui", "old"); },
     kNotADirectory},
    {"menu_is_a_folder",
     [](const test::TestFolder &game) { fs::create_directories(game.Path() / kMenu); },
     "a folder of that name is in the way"},
    {"menu_is_read_only",
     [](const test::TestFolder &game) {
         game.WriteFile(kMenu, "old");
         fs::permissions(game.Path() / kMenu, fs::perms::owner_read | fs::perms::group_read);
     },
     "the file is read-only"},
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
        EXPECT_TRUE(outcome.message.starts_with(start + std::string(broken.reason)))
            << outcome.message;
        EXPECT_GT(outcome.message.size(), start.size() + 2) << "no reason given";
        EXPECT_TRUE(outcome.message.ends_with(".\nThe radio menu was not changed."))
            << outcome.message;
        EXPECT_EQ(game.Snapshot(), before);
    }
}

} // namespace
} // namespace varnholt
