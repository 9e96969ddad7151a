// The copies' names and what counts as a copy, the same on every system: the
// loop is driven here through a stand-in for the system's side.
#include "KeepCopy.h"
#include "CopyName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// The folder part matters: the copies' names that go to PutAt and HoldsTheCopy carry "ui", while
// the names in a folder listing do not, so mixing up the two forms shows as a failed test. Nothing
// on disk is touched.
const fs::path kTarget = fs::path("ui") / "ingame_radio.menu";

// What stands at a copy's name.
enum class Standing {
    // Listed beside the file; a put there is answered with Taken, and the question whether it
    // holds the copy with no.
    Other,
    // Listed as well, but HoldsTheCopy says yes, so the search can end here without putting
    // anything.
    TheCopy,
    // Not there when the names are read, but by the time the copy is put there.
    Appearing,
    // Missing from the listing, so it is first met when a put comes back as Taken; asked after
    // that, it turns out to hold the copy.
    TheCopyAppearing,
    // A name where putting the copy fails.
    Refusing,
};

// Names beside the file that are none of the copies': a save must never try
// them, nor take a number from them.
const std::vector<fs::path> kOtherNames = {
    "ingame_radio.menu",           "ingame_radio.menu.1.bak",    "ingame_radio.menu.02.bak",
    "ingame_radio.menu.1001.bak",  "ingame_radio.menu.999x.bak", "ingame_radio.menu..bak",
    "ingame_radio.menu.7.bak.old", "other.menu.7.bak",           "ingame_radio.menu.+5.bak",
};

// Answers from a fixed table and writes down each call. A put answered with Made is not entered in
// the table, so the same number would be free again on a second try.
class StandInPlaces final : public CopyPlaces {
public:
    explicit StandInPlaces(std::map<int, Standing> names)
        : m_names(std::move(names)) {}

    FolderNames NamesBeside() override {
        // The foreign names go into each listing, so every case also checks that they neither
        // raise the highest number nor get asked about.
        FolderNames there{kOtherNames, std::nullopt};
        for (const auto &[number, standing] : m_names) {
            // The two appearing kinds and the refusing one are held back here, so that the code
            // under test can come upon them only through PutAt.
            if (standing == Standing::Other || standing == Standing::TheCopy) {
                there.names.push_back(CopyNameBeside(kTarget, number).filename());
            }
        }
        return there;
    }

    CopyPut PutAt(const fs::path &name) override {
        // Noted before the answer is chosen, so names that were taken or refused count as tried
        // too.
        m_tried.push_back(Number(name));
        const auto standing = m_names.find(Number(name));
        // A number the table does not hold is free.
        if (standing == m_names.end()) {
            return {CopyPut::Result::Made, {}};
        }
        if (standing->second == Standing::Refusing) {
            return {CopyPut::Result::Failed, Failure{"refused", FailureCode::AccessDenied}};
        }
        // Taken does not say what stands there. Whether it is the same copy is left to
        // HoldsTheCopy, which is why a taken name shows up in both lists.
        return {CopyPut::Result::Taken, {}};
    }

    bool HoldsTheCopy(const fs::path &name) override {
        m_asked.push_back(Number(name));
        const auto standing = m_names.find(Number(name));
        return standing != m_names.end() && (standing->second == Standing::TheCopy ||
                                             standing->second == Standing::TheCopyAppearing);
    }

    // The numbers of the names tried and asked about, in order.
    [[nodiscard]] const std::vector<int> &Tried() const { return m_tried; }
    [[nodiscard]] const std::vector<int> &Asked() const { return m_asked; }

private:
    // Turns a name back into its number by looking it up among all names CopyNameBeside gives, not
    // through CopyNumberOf, so a mistake in that function cannot hide here. The whole path is
    // compared: a bare file name without its folder is not found.
    static int Number(const fs::path &name) {
        static const std::map<fs::path, int> numbers = [] {
            std::map<fs::path, int> all;
            for (int number = 1; number <= kMostCopies; ++number) {
                all[CopyNameBeside(kTarget, number)] = number;
            }
            return all;
        }();
        const auto found = numbers.find(name);
        if (found == numbers.end()) {
            // This marks the test as failed but does not stop it; the 0 returned is no copy's
            // number, as they begin at 1.
            ADD_FAILURE() << "not a copy's name: " << name;
            return 0;
        }
        return found->second;
    }

    std::map<int, Standing> m_names;
    std::vector<int> m_tried;
    std::vector<int> m_asked;
};

fs::path Copy(int number) {
    return CopyNameBeside(kTarget, number);
}

TEST(KeepCopy, ACopyTakesTheNumberAfterTheHighestThereOrIsOneThatHoldsItAlready) {
    // The expected outcome: the number kept, whether it was newly made, and the numbers asked
    // about and tried, each in order.
    struct Case {
        const char *name;
        std::map<int, Standing> standing;
        int kept;
        bool made;
        std::vector<int> asked;
        std::vector<int> tried;
    };
    // In "a_name_taken_meanwhile" the listing shows only 1, which is asked about and is not the
    // copy. The put at 2 is Taken, 2 is asked about in vain, and the put at 3 succeeds: asked {1,
    // 2}, tried {2, 3}. In "a_gap_below_the_highest" 2 is free, yet the copy goes to 4.
    const Case cases[] = {
        {"nothing_there", {}, 1, true, {}, {1}},
        {"something_else_at_the_first", {{1, Standing::Other}}, 2, true, {1}, {2}},
        {"the_first_removed", {{2, Standing::Other}, {3, Standing::Other}}, 4, true, {2, 3}, {4}},
        {"a_gap_below_the_highest",
         {{1, Standing::Other}, {3, Standing::Other}},
         4,
         true,
         {1, 3},
         {4}},
        {"the_copy_at_the_first", {{1, Standing::TheCopy}}, 1, false, {1}, {}},
        {"the_copy_below_a_later_one",
         {{1, Standing::Other}, {2, Standing::TheCopy}, {3, Standing::Other}},
         2,
         false,
         {1, 2},
         {}},
        {"the_copy_alone_at_a_later_number", {{5, Standing::TheCopy}}, 5, false, {5}, {}},
        {"a_name_taken_meanwhile",
         {{1, Standing::Other}, {2, Standing::Appearing}},
         3,
         true,
         {1, 2},
         {2, 3}},
        {"the_copy_put_there_meanwhile",
         {{1, Standing::Other}, {2, Standing::TheCopyAppearing}},
         2,
         false,
         {1, 2},
         {2}},
    };
    for (const Case &copies : cases) {
        SCOPED_TRACE(copies.name);
        StandInPlaces places(copies.standing);
        const KeptCopy kept = KeepCopyBeside(kTarget, places);
        EXPECT_FALSE(kept.failure) << kept.failure->reason;
        EXPECT_EQ(kept.name, Copy(copies.kept));
        EXPECT_EQ(kept.made, copies.made);
        EXPECT_EQ(places.Asked(), copies.asked);
        EXPECT_EQ(places.Tried(), copies.tried);
    }
}

// A failure at a name ends the search there, naming it, with the system's code.
TEST(KeepCopy, AFailureAtANameStopsTheCopy) {
    StandInPlaces places({{1, Standing::Other}, {2, Standing::Refusing}});
    const KeptCopy kept = KeepCopyBeside(kTarget, places);
    // ASSERT, not EXPECT: the lines below reach into the optional, which must not be empty.
    ASSERT_TRUE(kept.failure);
    EXPECT_EQ(kept.failure->reason, "refused");
    EXPECT_EQ(kept.failure->code, FailureCode::AccessDenied);
    EXPECT_EQ(kept.name, Copy(2));
    EXPECT_FALSE(kept.made);
    EXPECT_EQ(places.Tried(), std::vector<int>{2});
}

// Without the folder's names the highest number cannot be told: no copy.
TEST(KeepCopy, AFolderWhoseNamesCannotBeReadKeepsNoCopy) {
    // StandInPlaces always gives a listing, so a failing one needs its own class.
    class Unlisted final : public CopyPlaces {
    public:
        FolderNames NamesBeside() override {
            return {{}, Failure{"unlisted", FailureCode::AccessDenied}};
        }
        CopyPut PutAt(const fs::path &) override {
            ADD_FAILURE() << "a copy was put without the folder's names";
            return {CopyPut::Result::Made, {}};
        }
        bool HoldsTheCopy(const fs::path &) override { return false; }
    } places;
    const KeptCopy kept = KeepCopyBeside(kTarget, places);
    ASSERT_TRUE(kept.failure);
    EXPECT_EQ(kept.failure->reason, "unlisted");
    EXPECT_EQ(kept.failure->code, FailureCode::AccessDenied);
    // Even with nothing tried, the failure comes with a name to tell: the first copy's.
    EXPECT_EQ(kept.name, Copy(1));
    EXPECT_FALSE(kept.made);
}

// The last number taken ends the copies, whatever is free below it; so does
// every name after the highest being taken meanwhile.
TEST(KeepCopy, WithTheLastNumberTakenNoCopyIsKept) {
    // None of these is listed, so the search starts at 1 and finds each number taken, up to the
    // last.
    std::map<int, Standing> appearing;
    for (int number = 1; number <= kMostCopies; ++number) {
        appearing[number] = Standing::Appearing;
    }
    const struct {
        const char *name;
        std::map<int, Standing> standing;
        std::size_t tried;
    } cases[] = {
        {"the_last_there", {{kMostCopies, Standing::Other}}, 0},
        {"every_one_taken_meanwhile", appearing, static_cast<std::size_t>(kMostCopies)},
    };
    for (const auto &copies : cases) {
        SCOPED_TRACE(copies.name);
        StandInPlaces places(copies.standing);
        const KeptCopy kept = KeepCopyBeside(kTarget, places);
        ASSERT_TRUE(kept.failure);
        EXPECT_EQ(kept.failure->reason, kEveryCopyNameTaken);
        EXPECT_EQ(kept.name, Copy(kMostCopies));
        EXPECT_FALSE(kept.made);
        // With the last number listed, the next would lie past the limit, so no put is made at
        // all.
        EXPECT_EQ(places.Tried().size(), copies.tried);
    }
}

// Each number has exactly one spelling: 1 is the plain ".bak", so ".1.bak" and ".02.bak" count as
// foreign.
TEST(KeepCopy, OnlyTheCopiesOwnNamesHaveNumbers) {
    const struct {
        fs::path name;
        std::optional<int> number;
    } cases[] = {
        {"ingame_radio.menu.bak", 1},
        {"ingame_radio.menu.2.bak", 2},
        {"ingame_radio.menu.1000.bak", 1000},
        {"ingame_radio.menu.1.bak", std::nullopt},
        {"ingame_radio.menu.0.bak", std::nullopt},
        {"ingame_radio.menu.1001.bak", std::nullopt},
        {"ingame_radio.menu.10000.bak", std::nullopt},
        // Past what an int holds, where a careless count wraps round to 2.
        {"ingame_radio.menu.4294967298.bak", std::nullopt},
        {"ingame_radio.menu.02.bak", std::nullopt},
        {"ingame_radio.menu.2x.bak", std::nullopt},
        {"ingame_radio.menu.-2.bak", std::nullopt},
        {"ingame_radio.menu..bak", std::nullopt},
        {"ingame_radio.menu2.bak", std::nullopt},
        {"ingame_radio.menu.bak.tmp", std::nullopt},
        {"ingame_radio.men.bak", std::nullopt},
        {"ingame_radio.mena.bak", std::nullopt},
        {"ingame_radio.menX.2.bak", std::nullopt},
        {"ingame_radio.menu12.bak", std::nullopt},
        {"ingame_radio.menu.2.tmp", std::nullopt},
        {"ingame_radio.menu.3-.bak", std::nullopt},
        {"xingame_radio.menu.bak", std::nullopt},
    };
    for (const auto &copy : cases) {
        SCOPED_TRACE(copy.name.string());
        EXPECT_EQ(CopyNumberOf(copy.name, "ingame_radio.menu"), copy.number);
    }
    // There and back again, with numbers on both sides of each change in digit count, and the
    // highest one.
    for (const int number : {1, 2, 9, 10, 99, 100, 999, kMostCopies}) {
        EXPECT_EQ(CopyNumberOf(Copy(number).filename(), kTarget.filename()), number);
    }
}

} // namespace
} // namespace varnholt
