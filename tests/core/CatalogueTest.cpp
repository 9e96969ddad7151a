#include "VoiceCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace varnholt {
namespace {

TEST(Catalogue, SizesAreFixed) {
    EXPECT_EQ(DefaultCatalogue().Size(), 21);
    EXPECT_EQ(VoiceManagerCatalogue().Size(), 64);
}

TEST(Catalogue, LabelsAtChosenPositions) {
    struct Case {
        CatalogueKind kind;
        int position;
        std::string_view id;
        std::string_view label;
    };
    const Case cases[] = {
        {CatalogueKind::Default, 1, "advance", "Advance!"},
        {CatalogueKind::Default, 6, "clear", "Clear"},
        {CatalogueKind::Default, 12, "grenade", "Grenade!"},
        {CatalogueKind::Default, 17, "obj_complete", "Ojective complete"},
        {CatalogueKind::Default, 21, "yes_sir", "Yes sir"},
        {CatalogueKind::VoiceManager, 1, "123_go", "1,2,3 Go!"},
        {CatalogueKind::VoiceManager, 4, "clear", "Clear!"},
        {CatalogueKind::VoiceManager, 14, "this_place", "Getting on my nerves"},
        {CatalogueKind::VoiceManager, 52, "close", "That was close!"},
        {CatalogueKind::VoiceManager, 64, "want_some", "You want some of this?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id));
        EXPECT_EQ(CatalogueOf(c.kind).Id(c.position), c.id);
        EXPECT_EQ(CatalogueOf(c.kind).Label(c.position), c.label);
        EXPECT_EQ(CatalogueOf(c.kind).PositionOf(c.id), c.position);
    }
    EXPECT_EQ(DefaultList(17), "Ojective complete");
    EXPECT_EQ(VoiceMgrList(1), "1,2,3 Go!");
    EXPECT_EQ(VoiceMgrList(64), "You want some of this?");
}

TEST(Catalogue, EntriesAreUniqueWellFormedAndFoundAgain) {
    for (const VoiceCatalogue *catalogue : {&DefaultCatalogue(), &VoiceManagerCatalogue()}) {
        std::set<std::string_view> ids;
        std::set<std::string_view> labels;
        for (int position = 1; position <= catalogue->Size(); ++position) {
            const std::string_view id = catalogue->Id(position);
            SCOPED_TRACE(std::string(id));
            ASSERT_FALSE(id.empty());
            for (char c : id) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
            }
            EXPECT_TRUE(ids.insert(id).second);
            EXPECT_TRUE(labels.insert(catalogue->Label(position)).second);
            EXPECT_EQ(catalogue->PositionOf(id), position);
        }
    }
}

TEST(Catalogue, PositionZeroIsTheEmptyEntryAndIsNeverMatched) {
    EXPECT_EQ(DefaultList(0), "");
    EXPECT_EQ(VoiceMgrList(0), "");
    EXPECT_EQ(DefaultCatalogue().Id(0), "");
    EXPECT_EQ(DefaultCatalogue().PositionOf(""), std::nullopt);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf(""), std::nullopt);
}

TEST(Catalogue, LookupByIdIsExactAndPerCatalogue) {
    EXPECT_EQ(DefaultCatalogue().PositionOf("Advance"), std::nullopt);
    EXPECT_EQ(DefaultCatalogue().PositionOf("advance "), std::nullopt);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf("await_orders"), std::nullopt);
    EXPECT_EQ(DefaultCatalogue().PositionOf("123_go"), std::nullopt);
    // Shared ids sit at different positions in the two catalogues.
    EXPECT_EQ(DefaultCatalogue().PositionOf("got_him"), 10);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf("got_him"), 19);
}

TEST(Catalogue, PositionsOutsideTheCatalogueGiveEmptyText) {
    for (int position : {-32768, -1, 22, 65, 32767}) {
        EXPECT_EQ(DefaultList(position), "");
        EXPECT_EQ(DefaultCatalogue().Id(position), "");
    }
    EXPECT_EQ(VoiceMgrList(65), "");
    EXPECT_EQ(VoiceMgrList(-1), "");
    EXPECT_EQ(DefaultList(22), "");
}

} // namespace
} // namespace varnholt
