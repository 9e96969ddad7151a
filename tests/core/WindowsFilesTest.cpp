// What only Windows has: file attributes, files held open by other programs
// and paths longer than MAX_PATH.
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"
#include "windows/WindowsErrorText.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <windows.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
// What a save refused by another program's hold on the menu tells the
// player: that and what to do, no step of the save that the player never asked for.
constexpr const char *kCloseAndPressOKAgain =
    "Could not save base\\mp\\ui\\ingame_radio.menu: it is in use by another program; close the "
    "program holding it (such as the game) and press OK again.\nThe radio menu was not changed.";

DWORD Attributes(const fs::path &path) {
    return GetFileAttributesW(path.c_str());
}

// A voice manager menu with a panel, saved back unchanged: the reader must see it.
MenuChoices ChoicesToSaveBack(const fs::path &gameFolder) {
    MenuChoices choices = ReadRadioMenu(gameFolder).choices;
    choices.transparent = false;
    return choices;
}

TEST(WindowsFiles, MarkedMenusAreReadAndSavedAndKeepTheirMarks) {
    const struct {
        const char *name;
        DWORD attributes;
    } cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN},
        {"system", FILE_ATTRIBUTE_SYSTEM},
        {"archive", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto &marked : cases) {
        SCOPED_TRACE(marked.name);
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, test::Fixture("voice-manager-panel.menu"));
        const fs::path menu = game.Path() / kMenu;
        ASSERT_TRUE(SetFileAttributesW(menu.c_str(), marked.attributes));

        const MenuChoices choices = ChoicesToSaveBack(game.Path());
        EXPECT_EQ(choices.catalogue, CatalogueKind::VoiceManager);
        const SaveOutcome outcome = WriteRadioMenu(choices, game.Path());
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
        EXPECT_EQ(
            test::FirstDifference(test::Fixture("voice-manager-panel.menu"), test::ReadBytes(menu)),
            "");
        EXPECT_EQ(Attributes(menu) & marked.attributes, marked.attributes);
        // The program's own menu: no copy of it is kept.
        EXPECT_FALSE(fs::exists(fs::path(menu) += ".bak"));
        SetFileAttributesW(menu.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Another program holding the menu open without sharing is named as the cause,
// on reading and on saving; nothing changes, and once it lets go the save works.
TEST(WindowsFiles, AMenuInUseSaysSoAndIsKept) {
    test::TestFolder game;
    game.AddGameExecutable();
    const std::string old = test::Fixture("voice-manager-panel.menu");
    game.WriteFile(kMenu, old);
    const fs::path menu = game.Path() / kMenu;
    const HANDLE held = CreateFileW(menu.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find("in use by another program; close it and start Varnholt again"),
              std::string::npos)
        << *loaded.problem;

    const SaveOutcome refused = WriteRadioMenu(MenuChoices{}, game.Path());
    EXPECT_EQ(refused.result, SaveOutcome::Result::Failed);
    EXPECT_EQ(refused.message, kCloseAndPressOKAgain);
    CloseHandle(held);
    EXPECT_EQ(test::FirstDifference(old, test::ReadBytes(menu)), "");
    EXPECT_EQ(game.Listing(),
              "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n");

    const SaveOutcome saved = WriteRadioMenu(ChoicesToSaveBack(game.Path()), game.Path());
    EXPECT_EQ(saved.result, SaveOutcome::Result::Saved) << saved.message;
    EXPECT_EQ(test::FirstDifference(old, test::ReadBytes(menu)), "");
}

// A virus scanner reads a file for a moment, sharing reads only: the save may
// read the old menu but not replace it until the scanner lets go.
TEST(WindowsFiles, AReplaceHeldUpForAMomentIsTriedAgain) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, test::Fixture("voice-manager-panel.menu"));
    const fs::path menu = game.Path() / kMenu;
    const HANDLE held = CreateFileW(menu.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread scanner([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        CloseHandle(held);
    });
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, game.Path());
    scanner.join();
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
    EXPECT_EQ(test::FirstDifference(test::Fixture("default.menu"), test::ReadBytes(menu)), "");
}

// A program that reads the menu but does not let it be replaced (no delete
// sharing) makes the replace fail; each try of wine's ReplaceFileW would leave
// an empty rfXXXX.tmp beside the menu. Nothing is tried that leaves anything.
TEST(WindowsFiles, AMenuThatMayNotBeReplacedLeavesNothingBesideIt) {
    test::TestFolder game;
    game.AddGameExecutable();
    const std::string old = test::Fixture("voice-manager-panel.menu");
    game.WriteFile(kMenu, old);
    const fs::path menu = game.Path() / kMenu;
    const HANDLE held = CreateFileW(menu.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const SaveOutcome refused = WriteRadioMenu(MenuChoices{}, game.Path());
    CloseHandle(held);
    EXPECT_EQ(refused.result, SaveOutcome::Result::Failed);
    EXPECT_EQ(refused.message, kCloseAndPressOKAgain);
    EXPECT_EQ(game.Listing(),
              "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n");
    EXPECT_EQ(test::FirstDifference(old, test::ReadBytes(menu)), "");
}

// A menu held open with no sharing at all, for a moment, is waited for as
// any other menu in use is, up to about two seconds.
TEST(WindowsFiles, AMenuHeldWithoutSharingForAMomentIsWaitedFor) {
    test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(kMenu, test::Fixture("voice-manager-panel.menu"));
    const fs::path menu = game.Path() / kMenu;
    const HANDLE held = CreateFileW(menu.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread other([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        CloseHandle(held);
    });
    const SaveOutcome outcome = WriteRadioMenu(MenuChoices{}, game.Path());
    other.join();
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
}

TEST(WindowsFiles, PathsLongerThanMaxPathWork) {
    test::TestFolder top;
    fs::path game = top.Path();
    while (game.native().size() + kMenu.native().size() <= 300) {
        game /= std::wstring(40, L'x');
    }
    fs::create_directories(game);
    ASSERT_TRUE(fs::is_directory(game));
    std::FILE *executable = _wfopen((game / L"SoF2MP.exe").c_str(), L"wb");
    ASSERT_NE(executable, nullptr);
    std::fclose(executable);

    MenuChoices choices;
    choices.catalogue = CatalogueKind::VoiceManager;
    choices.positions[0] = 3;
    const SaveOutcome outcome = WriteRadioMenu(choices, game);
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved) << outcome.message;
    EXPECT_GT((game / kMenu).native().size(), std::size_t{MAX_PATH});
    EXPECT_EQ(ReadRadioMenu(game).choices.positions, choices.positions);
}

} // namespace
} // namespace varnholt
