// The distances' parts: the values of a run of deals read back exactly as written, and a part
// of another league, of another deal or that does not hold together read as nothing.
#include "tarnleague/plan/distanceparts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plans.h"
#include "support.h"

namespace tarn {

namespace {

// Four deals of three cards, and values for three players: every kind, and points that no
// decimal text of a few digits holds exactly.
DistanceDeals threeCardDeals() {
    DistanceDeals d;
    d.cards = 3;
    d.deals = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}, {1, 3, 2}};
    return d;
}

DealValues valuesOf(double points) {
    return {{DealValue::Solved, points}, {DealValue::NoModel, 0}, {DealValue::Unsolved, 0}};
}

}  // namespace

TEST(DistanceParts, AreReadBackExactlyAndOnlyForTheirLeagueAndDeals) {
    const DistanceDeals deals = threeCardDeals();
    const std::vector<DealValues> written = {valuesOf(1.0 / 3), valuesOf(-2.75e-17)};
    const std::string text = formatDistancePart("0123456789abcdef", deals, 1, written);
    EXPECT_EQ(text.substr(0, text.find("deal 1")),
              "tarnleague distance 1\nleague 0123456789abcdef\nplayers 3\ndeals 1 2\n");

    std::vector<DealValues> read(4);
    ASSERT_TRUE(parseDistancePart(text, "0123456789abcdef", 3, deals, read));
    EXPECT_TRUE(read[0].empty());
    EXPECT_TRUE(read[3].empty());
    for (int k = 1; k <= 2; k++) {
        ASSERT_EQ(read[(size_t)k].size(), 3u);
        EXPECT_EQ(read[(size_t)k][0].kind, DealValue::Solved);
        EXPECT_EQ(read[(size_t)k][0].points, written[(size_t)k - 1][0].points);  // bit for bit
        EXPECT_EQ(read[(size_t)k][1].kind, DealValue::NoModel);
        EXPECT_EQ(read[(size_t)k][2].kind, DealValue::Unsolved);
    }

    // Deals beyond those of a shorter --distance are left out; the others still count.
    DistanceDeals fewer = deals;
    fewer.deals.resize(2);
    std::vector<DealValues> two(2);
    EXPECT_TRUE(parseDistancePart(text, "0123456789abcdef", 3, fewer, two));
    EXPECT_EQ(two[1].size(), 3u);

    std::string otherDeal = text;
    otherDeal.replace(otherDeal.find("3,1,2"), 5, "3,2,1");
    const std::string cases[] = {
        text.substr(0, text.size() - 10),  // cut short
        text + "deal 3 1,3,2 - - -\n",     // a deal more than it says
        otherDeal,                         // another deal at that index
        text.substr(0, text.find("players")) + "players 2" + text.substr(text.find("\ndeals")),
        std::string(text).replace(text.find("0x"), 2, "0y"),  // a value of no form
        std::string(text).replace(text.find("deal 2"), 6, "deal 5"),
    };
    for (const std::string& bad : cases) {
        std::vector<DealValues> none(4);
        EXPECT_FALSE(parseDistancePart(bad, "0123456789abcdef", 3, deals, none)) << bad;
        for (const DealValues& v : none) EXPECT_TRUE(v.empty()) << bad;
    }
    std::vector<DealValues> none(4);
    EXPECT_FALSE(parseDistancePart(text, "fedcba9876543210", 3, deals, none));
}

TEST(DistanceParts, TheDirectorysPartsFillWhatIsNotYetKnown) {
    TempDir dir;
    LeaguePlan plan = samplePlan({"random", "match", "t000"}, 40, 7);
    const DistanceDeals deals = threeCardDeals();
    writeFile(distancePartPath(dir.path(), 0),
              formatDistancePart(leagueKey(plan), deals, 0, {valuesOf(1), valuesOf(2)}));
    writeFile(distancePartPath(dir.path(), 3),
              formatDistancePart(leagueKey(plan), deals, 3, {valuesOf(4)}));
    writeFile(distancePartPath(dir.path(), 2), "damaged\n");
    std::vector<DealValues> values(4);
    values[1] = valuesOf(9);  // known already: kept
    EXPECT_EQ(readDistanceParts(dir.path(), plan, deals, values), 2);
    EXPECT_EQ(values[0][0].points, 1);
    EXPECT_EQ(values[1][0].points, 9);
    EXPECT_TRUE(values[2].empty());
    EXPECT_EQ(values[3][0].points, 4);
    EXPECT_EQ(readDistanceParts(dir.file("missing"), plan, deals, values), -1);
}

}  // namespace tarn
