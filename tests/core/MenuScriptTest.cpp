/*
 * Checks the text that RenderRadioMenu makes from a set of choices. Three sets are compared byte
 * for byte with stored menus, and further tests check the line ends, the number of lines and the
 * treatment of positions that name no entry.
 */
#include "MenuScript.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace varnholt {
namespace {

MenuChoices VoiceManagerWithPanel() {
    // Chosen so that both ends of the catalogue, empty slots and key 0 appear.
    return {CatalogueKind::VoiceManager, {1, 0, 14, 0, 52, 64, 0, 22, 0, 15}, false};
}

MenuChoices DefaultAllChosen() {
    // All ten slots are filled, each with a different position from the 21 default entries.
    return {CatalogueKind::Default, {1, 17, 12, 21, 19, 6, 3, 18, 11, 8}, true};
}

struct GoldenCase {
    const char *fixture;
    MenuChoices choices;
};

// GoogleTest finds this by argument-dependent lookup and prints the fixture's name for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const GoldenCase &golden, std::ostream *out) {
    *out << golden.fixture;
}

class MenuScriptGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(MenuScriptGolden, MatchesTheFixtureByteForByte) {
    const std::string expected = test::Fixture(GetParam().fixture);
    const std::string actual = RenderRadioMenu(GetParam().choices);
    EXPECT_EQ(test::FirstDifference(expected, actual), "");
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuScriptGolden,
                         testing::Values(GoldenCase{"default.menu", MenuChoices{}},
                                         GoldenCase{"voice-manager-panel.menu",
                                                    VoiceManagerWithPanel()},
                                         GoldenCase{"default-all-chosen.menu", DefaultAllChosen()}),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             // Names of parameterised tests may hold only letters, digits and
                             // underscores, and must differ. "voice-manager-panel.menu" becomes
                             // "voice_manager_panel".
                             std::string name = info.param.fixture;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(MenuScript, LineCountsAndEndings) {
    for (const bool transparent : {true, false}) {
        MenuChoices choices;
        choices.transparent = transparent;
        const std::string text = RenderRadioMenu(choices);
        // A menu that is not transparent has eleven lines more.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), transparent ? 344 : 355);
        EXPECT_TRUE(text.ends_with("\t}\r\n}\r\n"));
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1)) {
            // Must come before the next check, since a line feed at byte 0 has no byte before it
            // to read.
            ASSERT_GT(at, 0U);
            ASSERT_EQ(text[at - 1], '\r') << "bare LF at byte " << at;
        }
        // Plain ASCII only. Where char is signed, bytes from 128 up are negative and fail the
        // lower bound; elsewhere they fail the upper one.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 127; }));
    }
}

TEST(MenuScript, OutOfRangePositionsWriteAnEmptyCommand) {
    MenuChoices outOfRange;
    // Only the positions differ from a default MenuChoices, so equal output shows that values
    // below or beyond the catalogue are written just like the empty choice.
    outOfRange.positions = {-1, 22, 65, 1000, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(RenderRadioMenu(outOfRange), RenderRadioMenu(MenuChoices{}));
}

} // namespace
} // namespace varnholt
