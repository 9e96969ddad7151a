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

const fs::path kTarget = fs::path("ui") / "ingame_radio.menu";

// What stands at a copy's name before the save.
enum class Standing { Other, TheCopy, Refusing };

class StandInPlaces final : public CopyPlaces {
public:
    explicit StandInPlaces(std::map<int, Standing> names)
        : m_names(std::move(names)) {}

    CopyPut PutAt(const fs::path &name) override {
        m_tried.push_back(name);
        const auto standing = m_names.find(Number(name));
        if (standing == m_names.end()) {
            return {CopyPut::Result::Made, {}};
        }
        if (standing->second == Standing::Refusing) {
            return {CopyPut::Result::Failed, Failure{"refused", FailureCode::AccessDenied}};
        }
        return {CopyPut::Result::Taken, {}};
    }

    bool HoldsTheCopy(const fs::path &name) override {
        m_asked.push_back(name);
        const auto standing = m_names.find(Number(name));
        return standing != m_names.end() && standing->second == Standing::TheCopy;
    }

    [[nodiscard]] const std::vector<fs::path> &Tried() const { return m_tried; }
    [[nodiscard]] const std::vector<fs::path> &Asked() const { return m_asked; }

private:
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
            ADD_FAILURE() << "not a copy's name: " << name;
            return 0;
        }
        return found->second;
    }

    std::map<int, Standing> m_names;
    std::vector<fs::path> m_tried;
    std::vector<fs::path> m_asked;
};

fs::path Copy(int number) {
    return CopyNameBeside(kTarget, number);
}

TEST(KeepCopy, TheFirstFreeNameTakesTheCopyAndWhatHoldsItAlreadyCountsAsIt) {
    struct Case {
        const char *name;
        std::map<int, Standing> standing;
        int kept;
        bool made;
        // The names asked about: only those where something stood.
        std::vector<int> asked;
    };
    const Case cases[] = {
        {"nothing_there", {}, 1, true, {}},
        {"something_else_at_the_first", {{1, Standing::Other}}, 2, true, {1}},
        {"the_copy_at_the_first", {{1, Standing::TheCopy}}, 1, false, {1}},
        {"the_copy_at_the_second",
         {{1, Standing::Other}, {2, Standing::TheCopy}},
         2,
         false,
         {1, 2}},
        {"a_gap_is_filled", {{1, Standing::Other}, {3, Standing::Other}}, 2, true, {1}},
        {"the_copy_after_the_first_free_name_is_not_reached",
         {{2, Standing::TheCopy}},
         1,
         true,
         {}},
    };
    for (const Case &copies : cases) {
        SCOPED_TRACE(copies.name);
        StandInPlaces places(copies.standing);
        const KeptCopy kept = KeepCopyBeside(kTarget, places);
        EXPECT_FALSE(kept.failure) << kept.failure->reason;
        EXPECT_EQ(kept.name, Copy(copies.kept));
        EXPECT_EQ(kept.made, copies.made);
        std::vector<fs::path> tried;
        for (int number = 1; number <= copies.kept; ++number) {
            tried.push_back(Copy(number));
        }
        EXPECT_EQ(places.Tried(), tried);
        std::vector<fs::path> asked;
        for (const int number : copies.asked) {
            asked.push_back(Copy(number));
        }
        EXPECT_EQ(places.Asked(), asked);
    }
}

// A failure at a name ends the search there, naming it, with the system's code.
TEST(KeepCopy, AFailureAtANameStopsTheCopy) {
    StandInPlaces places({{1, Standing::Other}, {2, Standing::Refusing}});
    const KeptCopy kept = KeepCopyBeside(kTarget, places);
    ASSERT_TRUE(kept.failure);
    EXPECT_EQ(kept.failure->reason, "refused");
    EXPECT_EQ(kept.failure->code, FailureCode::AccessDenied);
    EXPECT_EQ(kept.name, Copy(2));
    EXPECT_FALSE(kept.made);
    EXPECT_EQ(places.Tried().size(), 2u);
}

TEST(KeepCopy, WithEveryNameTakenNoCopyIsKept) {
    std::map<int, Standing> every;
    for (int number = 1; number <= kMostCopies; ++number) {
        every[number] = Standing::Other;
    }
    StandInPlaces places(every);
    const KeptCopy kept = KeepCopyBeside(kTarget, places);
    ASSERT_TRUE(kept.failure);
    EXPECT_EQ(kept.failure->reason, kEveryCopyNameTaken);
    EXPECT_EQ(kept.name, Copy(kMostCopies));
    EXPECT_FALSE(kept.made);
    EXPECT_EQ(places.Tried().size(), static_cast<std::size_t>(kMostCopies));
}

} // namespace
} // namespace varnholt
