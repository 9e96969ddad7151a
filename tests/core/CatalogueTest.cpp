/*
 * Checks the two voice catalogues first against tab-separated transcriptions and then against
 * values written in the tests themselves. Transcription turns a fixture into rows, and the table
 * test walks them both ways: from a position to its id and label, and from an id back to its
 * position. The remaining tests pin the sizes, chosen entries, the form of the ids and the answers
 * for positions and ids that name no entry. Positions count from 1, with 0 kept for the empty
 * entry, so position n is row n - 1 of a transcription.
 */
#include "VoiceCatalogue.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace varnholt {
namespace {

// The position stays text, so it is compared as written: "07" would not pass for 7.
struct TranscribedEntry {
    std::string position;
    std::string id;
    std::string label;
};

// A catalogue written out in tests/data apart from the program's own
// tables: a header line, then one line per entry with position, id and label
// between tabs.
std::vector<TranscribedEntry> Transcription(std::string_view fixture) {
    std::istringstream lines(test::Fixture(fixture));
    std::string line;
    // The header is taken off before the loop, which would otherwise count it as an entry.
    std::getline(lines, line);
    EXPECT_EQ(line, "position\tid\tlabel");
    std::vector<TranscribedEntry> entries;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TranscribedEntry entry;
        std::getline(fields, entry.position, '\t');
        std::getline(fields, entry.id, '\t');
        std::getline(fields, entry.label, '\t');
        // The label must run to the end of the line. A fourth field leaves a tab after the label,
        // so the end is not reached; with only two fields the label stays empty. Either way the
        // line is reported and still added to the entries.
        EXPECT_TRUE(fields.eof() && !entry.label.empty()) << "malformed line: " << line;
        entries.push_back(entry);
    }
    return entries;
}

// Every id and label at every position, against the transcription: a misspelt id, a changed label,
// two swapped entries, one missing or one too many all fail here.
TEST(Catalogue, BothTablesMatchTheirTranscriptionEntryForEntry) {
    // The labels can be had from the catalogue object and from a free function, so each row
    // carries both ways in and they are held to the same text.
    struct Table {
        CatalogueKind kind;
        std::string_view fixture;
        std::string_view (*list)(int);
    };
    for (const Table &table :
         {Table{CatalogueKind::Default, "default-catalogue.tsv", DefaultList},
          Table{CatalogueKind::VoiceManager, "voice-manager-catalogue.tsv", VoiceMgrList}}) {
        SCOPED_TRACE(std::string(table.fixture));
        const VoiceCatalogue &catalogue = CatalogueOf(table.kind);
        const std::vector<TranscribedEntry> expected = Transcription(table.fixture);
        EXPECT_EQ(catalogue.Size(), static_cast<int>(expected.size()));
        // EXPECT_EQ lets the test run on, and a catalogue longer than its transcription would read
        // past the end of expected. Skipping only this table still lets the other one be checked.
        if (catalogue.Size() != static_cast<int>(expected.size())) {
            continue;
        }

        // From the program's side: each position holds the transcribed entry.
        for (int position = 1; position <= catalogue.Size(); ++position) {
            const TranscribedEntry &entry = expected[static_cast<std::size_t>(position - 1)];
            SCOPED_TRACE(position);
            EXPECT_EQ(entry.position, std::to_string(position));
            EXPECT_EQ(catalogue.Id(position), entry.id);
            EXPECT_EQ(catalogue.Label(position), entry.label);
            EXPECT_EQ(table.list(position), entry.label);
        }
        // One past the last entry gives empty text, not the last entry again.
        EXPECT_EQ(catalogue.Id(catalogue.Size() + 1), "");

        // From the transcription's side: each id is found where it was written down.
        for (const TranscribedEntry &entry : expected) {
            SCOPED_TRACE(entry.id);
            const std::optional<int> position = catalogue.PositionOf(entry.id);
            EXPECT_TRUE(position.has_value());
            // The optional is read only when it holds a value, since the failed expectation above
            // does not end the test.
            if (position) {
                EXPECT_EQ(std::to_string(*position), entry.position);
                EXPECT_EQ(catalogue.Label(*position), entry.label);
            }
        }
    }
}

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
    // The first and last entry of both catalogues are here, so a shift by one shows at either end.
    // The id "clear" is in both, at 6 as "Clear" and at 4 as "Clear!", which shows a lookup that
    // went to the wrong catalogue.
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
        // An empty optional is unequal to every number, so an id that is not found fails here
        // without being dereferenced.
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
            // An empty id has to stop the test here, because the loop over its characters would
            // pass with nothing checked.
            ASSERT_FALSE(id.empty());
            for (char c : id) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
            }
            // insert gives false in second when the value is already in the set, which is how a
            // repeated id or label is caught.
            EXPECT_TRUE(ids.insert(id).second);
            EXPECT_TRUE(labels.insert(catalogue->Label(position)).second);
            EXPECT_EQ(catalogue->PositionOf(id), position);
        }
    }
}

// Id(0) is itself empty text, so a search that began at entry 0 would find "" there. The lookup
// has to give no position instead.
TEST(Catalogue, PositionZeroIsTheEmptyEntryAndIsNeverMatched) {
    EXPECT_EQ(DefaultList(0), "");
    EXPECT_EQ(VoiceMgrList(0), "");
    EXPECT_EQ(DefaultCatalogue().Id(0), "");
    EXPECT_EQ(DefaultCatalogue().PositionOf(""), std::nullopt);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf(""), std::nullopt);
}

TEST(Catalogue, LookupByIdIsExactAndPerCatalogue) {
    // Neither letter case nor a trailing space is forgiven. An id of the other catalogue is not
    // found either: "123_go" is entry 1 of the voice manager's.
    EXPECT_EQ(DefaultCatalogue().PositionOf("Advance"), std::nullopt);
    EXPECT_EQ(DefaultCatalogue().PositionOf("advance "), std::nullopt);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf("await_orders"), std::nullopt);
    EXPECT_EQ(DefaultCatalogue().PositionOf("123_go"), std::nullopt);
    // Shared ids sit at different positions in the two catalogues.
    EXPECT_EQ(DefaultCatalogue().PositionOf("got_him"), 10);
    EXPECT_EQ(VoiceManagerCatalogue().PositionOf("got_him"), 19);
}

TEST(Catalogue, PositionsOutsideTheCatalogueGiveEmptyText) {
    // 22 is one past the 21 default entries, and 65 lies past the end of both catalogues.
    for (int position : {-32768, -1, 22, 65, 32767}) {
        EXPECT_EQ(DefaultList(position), "");
        EXPECT_EQ(DefaultCatalogue().Id(position), "");
    }
    // The voice manager's list is checked apart from the loop because 22 is a valid position among
    // its 64 entries.
    EXPECT_EQ(VoiceMgrList(65), "");
    EXPECT_EQ(VoiceMgrList(-1), "");
    EXPECT_EQ(DefaultList(22), "");
}

} // namespace
} // namespace varnholt
