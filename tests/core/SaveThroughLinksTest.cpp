// A menu that is a symbolic link: players share one menu between installs and
// mod tools manage it. Saving must change the file the link leads to, which is
// the file start-up reads, and keep the link.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// Relative to the game folder. The tests join it to the folder's path for file access, while the
// messages show it as it is.
const fs::path &kMenu = test::kMenuFile;
constexpr std::string_view kSaved = "Radio Menu is now changed";
// Zeros stand between the filled slots, so a save that closed the gaps or moved a slot would not
// read back as equal.
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, true};

// The target is stored as written, so a relative one counts from the folder that holds the link,
// not from the game folder. An existing entry at the link's place makes create_symlink throw,
// which is why the loops below remove the old link first. It is a free function because lambdas
// without captures, which turn into function pointers, cannot reach the fixture.
void LinkIn(const fs::path &game, const fs::path &from, const fs::path &to) {
    fs::create_symlink(to, game / from);
}

class SaveThroughLinks : public testing::Test {
protected:
    // The folder for the menu exists but the menu does not; each test puts its own link there.
    void SetUp() override {
        m_game.AddGameExecutable();
        fs::create_directories(m_game.Path() / "base" / "mp" / "ui");
        m_game.WriteFile("shared/radio.menu", test::Fixture("default.menu"));
    }

    void Link(const fs::path &from, const fs::path &to) const { LinkIn(m_game.Path(), from, to); }

    [[nodiscard]] SaveOutcome Save() const { return WriteRadioMenu(kChoices, m_game.Path()); }

    // Compares the whole message, so the reason must come without its full stop, which is added
    // here.
    void ExpectFailure(const SaveOutcome &outcome, const std::string &reason) const {
        EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
        EXPECT_EQ(outcome.message, "Could not save " + kMenu.string() + ": " + reason +
                                       ".\nThe radio menu was not changed.");
    }

    // Each test gets a new fixture and so a new folder, but the rounds of a loop inside one test
    // share it.
    test::TestFolder m_game;
};

TEST_F(SaveThroughLinks, ChangesTheFileTheLinkLeadsToAndKeepsTheLink) {
    struct Case {
        const char *name;
        // A function and not a path, since the absolute target depends on a folder that is known
        // only once the test runs.
        fs::path (*aim)(const fs::path &game);
    };
    const Case cases[] = {
        {"relative", [](const fs::path &) { return fs::path("../../../shared/radio.menu"); }},
        {"absolute", [](const fs::path &game) { return game / "shared" / "radio.menu"; }},
    };
    for (const Case &aimed : cases) {
        SCOPED_TRACE(aimed.name);
        // Removes the link, not the file it leads to. In the first round there is nothing to
        // remove, which is no error.
        fs::remove(m_game.Path() / kMenu);
        const fs::path aim = aimed.aim(m_game.Path());
        Link(kMenu, aim);
        ASSERT_EQ(Save().message, kSaved);
        EXPECT_TRUE(fs::is_symlink(m_game.Path() / kMenu));
        // Compares the stored text, so a relative link that came back as an absolute one would
        // fail even though it led to the same file.
        EXPECT_EQ(fs::read_symlink(m_game.Path() / kMenu), aim);
        EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
        EXPECT_EQ(test::ReadBytes(m_game.Path() / "shared" / "radio.menu"),
                  test::ReadBytes(m_game.Path() / kMenu));
        // The temporary file went beside the target and took its place.
        EXPECT_EQ(m_game.Listing(), "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\n"
                                    "base/mp/ui/ingame_radio.menu\nshared\nshared/radio.menu\n");
    }
}

TEST_F(SaveThroughLinks, FollowsAChainOfLinks) {
    Link(kMenu, "../../../shared/second");
    // This target counts from the folder shared, where the second link lies. Resolved from the
    // menu's folder it would name base/mp/ui/radio.menu.
    Link("shared/second", "radio.menu");
    ASSERT_EQ(Save().message, kSaved);
    EXPECT_TRUE(fs::is_symlink(m_game.Path() / kMenu));
    EXPECT_TRUE(fs::is_symlink(m_game.Path() / "shared" / "second"));
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
}

TEST_F(SaveThroughLinks, ADanglingLinkGetsItsFile) {
    Link(kMenu, "../../../shared/new.menu");
    // The message has no second line about a kept copy, as there was no old menu.
    ASSERT_EQ(Save().message, kSaved);
    EXPECT_TRUE(fs::is_symlink(m_game.Path() / kMenu));
    EXPECT_TRUE(fs::is_regular_file(m_game.Path() / "shared" / "new.menu"));
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
}

TEST_F(SaveThroughLinks, ADanglingLinkIntoAMissingFolderNamesTheFolder) {
    Link(kMenu, "../../../elsewhere/deeper/radio.menu");
    // Taken after the link is made, so the comparison also shows that the failed save left the
    // link alone and did not create the folder.
    const std::string before = m_game.Snapshot();
    ExpectFailure(Save(), "it is a link into the folder " +
                              (fs::path("elsewhere") / "deeper").string() +
                              ", which does not exist");
    EXPECT_EQ(m_game.Snapshot(), before);
}

TEST_F(SaveThroughLinks, ALoopOfLinksFailsClearly) {
    struct Case {
        const char *name;
        void (*make)(const fs::path &game);
    };
    const Case cases[] = {
        {"itself", [](const fs::path &game) { LinkIn(game, kMenu, "ingame_radio.menu"); }},
        {"two_links",
         [](const fs::path &game) {
             LinkIn(game, kMenu, "other");
             LinkIn(game, "base/mp/ui/other", "ingame_radio.menu");
         }},
    };
    for (const Case &loop : cases) {
        SCOPED_TRACE(loop.name);
        fs::remove(m_game.Path() / kMenu);
        fs::remove(m_game.Path() / "base" / "mp" / "ui" / "other");
        loop.make(m_game.Path());
        const std::string before = m_game.Snapshot();
        ExpectFailure(Save(), "its links lead round in a loop");
        EXPECT_EQ(m_game.Snapshot(), before);
    }
}

// Linux follows 40 links in a row and calls the 41st a loop; the save and the
// reader follow exactly as many.
TEST_F(SaveThroughLinks, FollowsFortyLinksInARowAndCallsTheFortyFirstALoop) {
    // Both chains end at a real file, so the failure with 41 comes from the count alone and not
    // from a true loop.
    for (const int count : {40, 41}) {
        SCOPED_TRACE(count);
        fs::remove_all(m_game.Path() / "chain");
        fs::create_directory(m_game.Path() / "chain");
        fs::remove(m_game.Path() / kMenu);
        // The menu is the first link, chain/1 the second, and the last leads to
        // the file.
        Link(kMenu, "../../../chain/1");
        // The menu is one link and this loop adds count - 1. For 40 it makes chain/1 to chain/39,
        // where chain/38 holds "39" and chain/39 holds the path of the file.
        for (int link = 1; link < count; ++link) {
            Link(fs::path("chain") / std::to_string(link),
                 link + 1 < count ? std::to_string(link + 1) : "../shared/radio.menu");
        }
        const SaveOutcome outcome = Save();
        if (count == 40) {
            EXPECT_EQ(outcome.message, kSaved);
            EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
        } else {
            ExpectFailure(outcome, "its links lead round in a loop");
            EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem,
                      "Could not read " + kMenu.string() +
                          ": its links lead round in a loop.\nThe lists start without choices.");
        }
    }
}

// A relative link is resolved from the folder it is in as the system reaches
// it: through a folder link, ".." is the real folder's parent, not the one the
// path's text suggests.
TEST_F(SaveThroughLinks, ResolvesARelativeLinkBelowAFolderLinkAsTheSystemDoes) {
    // SetUp made a real folder here, and its name is needed for the folder link.
    fs::remove_all(m_game.Path() / "base" / "mp" / "ui");
    fs::create_directories(m_game.Path() / "mods" / "pack" / "ui");
    m_game.WriteFile("mods/pack/radio.menu", test::Fixture("default.menu"));
    Link("base/mp/ui", "../../mods/pack/ui");
    // The system goes from mods/pack/ui to mods/pack/radio.menu. Working on the text of the path
    // instead would turn base/mp/ui/../radio.menu into base/mp/radio.menu, the file that must not
    // exist at the end.
    Link("mods/pack/ui/ingame_radio.menu", "../radio.menu");
    ASSERT_EQ(Save().message, kSaved);
    EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
    EXPECT_EQ(test::ReadBytes(m_game.Path() / "mods" / "pack" / "radio.menu"),
              RenderRadioMenu(kChoices));
    EXPECT_FALSE(fs::exists(m_game.Path() / "base" / "mp" / "radio.menu"));
}

// The folders of the menu's path that are missing are made where the walk
// reached their parent, through the player's own links; a folder that a link
// names is not made, and the level the link stands for is in the way.
TEST_F(SaveThroughLinks, MakesTheMissingFoldersWhereTheLinksOnTheWayLead) {
    const struct {
        const char *name;
        fs::path link;
        fs::path aim;
        std::string failure; // empty: saved, with the menu at `saved`
        fs::path saved;
    } cases[] = {
        {"beyond_a_folder_link", "base/mp", "../shared", "", "shared/ui/ingame_radio.menu"},
        {"beyond_the_first_level", "base", "shared", "", "shared/mp/ui/ingame_radio.menu"},
        {"a_link_to_a_missing_folder", "base/mp", "../shared/gone",
         "the folder " + (fs::path("base") / "mp").string() +
             " could not be created: a file of that name is in the way",
         ""},
        {"a_link_to_a_file", "base/mp", "../shared/radio.menu",
         "the folder " + (fs::path("base") / "mp").string() +
             " could not be created: a file of that name is in the way",
         ""},
        {"a_link_to_a_device", "base/mp", "/dev/null",
         "the folder " + (fs::path("base") / "mp").string() +
             " could not be created: a file of that name is in the way",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_game.Path() / "base");
        fs::remove_all(m_game.Path() / "shared");
        m_game.WriteFile("shared/radio.menu", "a hand-made menu\n");
        fs::create_directories((m_game.Path() / c.link).parent_path());
        Link(c.link, c.aim);
        const std::string before = m_game.Snapshot();
        const SaveOutcome outcome = Save();
        if (!c.failure.empty()) {
            ExpectFailure(outcome, c.failure);
            EXPECT_EQ(m_game.Snapshot(), before);
            continue;
        }
        EXPECT_EQ(outcome.message, kSaved);
        EXPECT_EQ(test::ReadBytes(m_game.Path() / c.saved), RenderRadioMenu(kChoices));
        EXPECT_EQ(ReadRadioMenu(m_game.Path()).choices, kChoices);
    }
}

TEST_F(SaveThroughLinks, ALinkToWhatIsNotARegularFileSaysSo) {
    for (const char *aim : {"/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(aim);
        fs::remove(m_game.Path() / kMenu);
        Link(kMenu, aim);
        ExpectFailure(Save(), "it is not a regular file");
        // The reader treats such a target as no menu and reports nothing, while a save must refuse
        // it with a reason.
        EXPECT_EQ(ReadRadioMenu(m_game.Path()).problem, std::nullopt);
    }
}

// The copy is named where it lies, as the link led there: from the link's own
// folder for a relative link, from the root for an absolute one.
TEST_F(SaveThroughLinks, KeepsTheCopyAndCleansUpBesideTheTarget) {
    const struct {
        const char *name;
        fs::path aim;
    } cases[] = {
        {"relative", "../../../shared/radio.menu"},
        {"absolute", m_game.Path() / "shared" / "radio.menu"},
    };
    for (const auto &aimed : cases) {
        SCOPED_TRACE(aimed.name);
        fs::remove(m_game.Path() / kMenu);
        fs::remove(m_game.Path() / "shared" / "radio.menu.bak");
        m_game.WriteFile("shared/radio.menu", "a hand-made menu\n");
        m_game.WriteFile("shared/radio.menu.varnholt-41.tmp", ""); // left by a killed save
        Link(kMenu, aimed.aim);
        const SaveOutcome outcome = Save();
        EXPECT_EQ(outcome.message, std::string(kSaved) + "\nThe old menu was kept as " +
                                       (fs::path("shared") / "radio.menu.bak").string() + ".");
        EXPECT_EQ(test::ReadBytes(m_game.Path() / "shared" / "radio.menu.bak"),
                  "a hand-made menu\n");
        EXPECT_EQ(m_game.Listing(), "SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\n"
                                    "base/mp/ui/ingame_radio.menu\nshared\nshared/radio.menu\n"
                                    "shared/radio.menu.bak\n");
    }
}

} // namespace
} // namespace varnholt
