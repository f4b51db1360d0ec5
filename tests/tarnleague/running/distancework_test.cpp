// The distances' parts still to solve: a shard's share of the deals, less those known, in
// runs cut to sizes that give every worker several and a part no more than a few minutes'
// work.
#include "tarnleague/running/distancework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {

namespace {

// n deals of cards cards (their stakes do not matter here), those of known solved already.
DistanceDeals dealsOf(long long n, int cards) {
    DistanceDeals d;
    d.cards = cards;
    d.deals.assign((size_t)n, std::vector<int>(cards, 1));
    return d;
}

std::string partsText(const std::vector<DistancePart>& parts) {
    std::string text;
    for (const DistancePart& p : parts)
        text += std::to_string(p.first) + "+" + std::to_string(p.count) + " ";
    return text;
}

}  // namespace

TEST(DistanceWork, PartsCoverTheShardsUnknownDealsInRunsOfAFittingSize) {
    struct Case {
        long long deals;
        int cards, shard, shards, jobs;
        std::vector<long long> known;
        const char* parts;
    } cases[] = {
        {40,
         13,
         1,
         1,
         15,
         {},
         "0+1 1+1 2+1 3+1 4+1 5+1 6+1 7+1 8+1 9+1 10+1 11+1 12+1 13+1 14+1 "
         "15+1 16+1 17+1 18+1 19+1 20+1 21+1 22+1 23+1 24+1 25+1 26+1 27+1 "
         "28+1 29+1 30+1 31+1 32+1 33+1 34+1 35+1 36+1 37+1 38+1 39+1 "},
        {40, 13, 1, 1, 2, {}, "0+5 5+5 10+5 15+5 20+5 25+5 30+5 35+5 "},
        {40, 13, 1, 1, 1, {}, "0+10 10+10 20+10 30+10 "},
        {1000, 13, 1, 1, 1, {}, nullptr},  // 63 parts of 16 and the last of 8
        {1000, 9, 1, 1, 1, {}, "0+250 250+250 500+250 750+250 "},
        {10, 5, 2, 3, 1, {}, "3+1 4+1 5+1 "},
        {10, 5, 3, 3, 1, {}, "6+1 7+1 8+1 9+1 "},
        {12, 5, 1, 1, 1, {2, 3, 7}, "0+2 4+3 8+3 11+1 "},
        {12, 5, 1, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, ""},
    };
    for (const Case& c : cases) {
        LeaguePlan plan;
        plan.cards = c.cards;
        plan.shard = c.shard;
        plan.shards = c.shards;
        DistanceDeals deals = dealsOf(c.deals, c.cards);
        std::vector<DealValues> values((size_t)c.deals);
        for (long long k : c.known) values[(size_t)k] = {DealValue()};
        std::vector<DistancePart> parts = partsToSolve(plan, deals, values, c.jobs);
        SCOPED_TRACE(std::to_string(c.deals) + " deals, shard " + std::to_string(c.shard));
        if (c.parts != nullptr) {
            EXPECT_EQ(partsText(parts), c.parts);
            continue;
        }
        ASSERT_EQ(parts.size(), 63u);
        EXPECT_EQ(parts[62].first, 992);
        EXPECT_EQ(parts[62].count, 8);
        for (size_t k = 0; k + 1 < parts.size(); k++) EXPECT_EQ(parts[k].count, 16);
    }
}

}  // namespace tarn
