// The payoff matrix: the leaf estimates, the worked examples of every variant, the internal
// checks, and the fast build against the cell-by-cell reference, bit for bit.
#include "players/payoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/random.h"
#include "players/thinkplayer.h"
#include "solversupport.h"
#include "support.h"

namespace tarn {

namespace {

using Ints = std::vector<int>;

// Every combination of the three digits that the builds take, the six named variants among
// them: lookahead 0..2, statval 0..1, tieAward 0..1.
std::vector<ThinkVariant> allVariants() {
    std::vector<ThinkVariant> all;
    for (int lookahead = 0; lookahead <= 2; lookahead++)
        for (Estimate estimate : {Estimate::Pairwise, Estimate::Greedy})
            for (bool tieAward : {false, true}) all.push_back({lookahead, estimate, tieAward});
    return all;
}

// The variant of a payoff-matrix player's name.
ThinkVariant variantNamed(const char* name) {
    for (int k = 0; k < thinkVariantCount; k++)
        if (std::string(thinkVariants[k].name) == name) return thinkVariants[k].variant;
    ADD_FAILURE() << "no variant " << name;
    return {};
}

// Hands as a preset deal may type them: any order, duplicates, values 1..13; or as the
// engine deals them, ascending and distinct; or the two hands equal, ascending or not.
Position randomPosition(std::mt19937& g, int size) {
    auto card = [&]() { return std::uniform_int_distribution<int>(1, 13)(g); };
    Position p{Ints((size_t)size), Ints((size_t)size), Ints((size_t)size)};
    int kind = std::uniform_int_distribution<int>(0, 5)(g);
    for (int k = 0; k < size; k++) p.mine[(size_t)k] = card(), p.other[(size_t)k] = card();
    if (kind == 1 || kind == 2 || kind == 3)
        p.mine = dealtHand(g, size), p.other = dealtHand(g, size);
    if (kind == 3) std::shuffle(p.mine.begin(), p.mine.end(), g);
    if (kind == 4) std::sort(p.mine.begin(), p.mine.end());  // ascending, with duplicates
    if (kind >= 3) p.other = p.mine;
    // Stakes: plain cards, carried ties above 13, a typed 0 now and then, and in some decks
    // values whose sums wrap.
    int huge = std::uniform_int_distribution<int>(0, 3)(g) == 0 ? 5 : 10;
    for (int& d : p.deck) {
        int roll = std::uniform_int_distribution<int>(0, 9)(g);
        d = roll >= huge ? (1 << 29) + card() : roll < 5 ? card() : roll < 6 ? 0 : 3 * card();
    }
    return p;
}

// Builds the matrix with one of the two builds into rows prefilled with `fill`.
std::vector<std::vector<double>> build(bool fast, const Position& p, const ThinkVariant& v,
                                       double fill) {
    int n = (int)p.mine.size();
    std::vector<std::vector<double>> m((size_t)n, std::vector<double>((size_t)n, fill));
    std::vector<double*> rows;
    for (auto& r : m) rows.push_back(r.data());
    auto builder = fast ? buildPayoffMatrix : buildPayoffMatrixReference;
    builder(n, p.mine.data(), p.other.data(), p.deck.data(), v, rows.data());
    return m;
}

std::string describe(const Position& p, const ThinkVariant& v) {
    std::string s = "t" + std::to_string(v.lookahead) + std::to_string((int)v.estimate) +
                    std::to_string((int)v.tieAward);
    for (const Ints* a : {&p.mine, &p.other, &p.deck}) {
        s += " |";
        for (int x : *a) s += " " + std::to_string(x);
    }
    return s;
}

}  // namespace

TEST(PlthinkHelpers, CopyWithoutKeepsOrder) {
    const Ints src = {4, 8, 1, 9};
    const std::vector<std::pair<int, Ints>> cases = {
        {0, {8, 1, 9}}, {2, {4, 8, 9}}, {3, {4, 8, 1}}};
    for (const auto& c : cases) {
        Ints dst(3, -1);
        copyWithout(src.data(), 4, c.first, dst.data());
        EXPECT_EQ(dst, c.second) << c.first;
    }
}

TEST(PlthinkHelpers, PairwiseEstimate) {
    struct Case {
        Ints mine, other, stakes;
        double expected;
    };
    const Case cases[] = {
        {{4, 5}, {3, 5}, {6, 1}, 7.0 / 4},  // wins 2, losses 1, of 4 pairs, total 7
        {{1, 4}, {2, 3}, {6, 1}, 0},        // wins 2, losses 2
        {{3}, {2}, {9}, 9},
        {{1}, {2}, {9}, -9},
        {{3}, {3}, {9}, 0},
        {{1, 2, 13}, {3, 4, 5}, {1, 2, 20}, -3.0 / 9 * 23},  // wins 3, losses 6
        // Wins 6, losses 3: 3 / 9 first, then times the total 5, which differs in the last
        // bit from 3 x 5 / 9.
        {{2, 5, 7}, {1, 4, 6}, {1, 2, 2}, 3.0 / 9 * 5},
    };
    EXPECT_NE(3.0 / 9 * 5, 3.0 * 5 / 9);
    for (const Case& c : cases) {
        int n = (int)c.mine.size();
        EXPECT_EQ(pairwiseEstimate(n, c.mine.data(), c.other.data(), c.stakes.data()), c.expected);
    }
}

TEST(PlthinkHelpers, GreedyEstimateSortsStakesAndWalksDownBothHands) {
    struct Case {
        Ints mine, other, stakes;
        int expected;
    };
    const Case cases[] = {
        // 5 = 5, and 1 < 2 below them: the other side takes 6 with its 5; then 5 beats 2.
        {{1, 5}, {2, 5}, {6, 1}, -5},
        {{2, 7, 9}, {2, 7, 9}, {5, 1, 3}, 0},  // equal hands: the loop ends at once
        {{3}, {1}, {4}, 4},
        {{4, 5, 6}, {1, 2, 3}, {3, 1, 2}, 6},
        {{1, 2, 9}, {3, 4, 8}, {10, 2, 5}, 10 - 5 - 2},
        // 9 and 8 win 4 and 2 against 3; then 3 meets 3 with no own card below: lost.
        {{3, 8, 9}, {1, 2, 3}, {2, 4, 1}, 4 + 2 - 1},
        {{1, 2, 3}, {3, 8, 9}, {2, 4, 1}, -4 - 2 + 1},
        // 7 = 7, 5 = 5, 2 < 3: -3 (the other's 7 is spent); 7 beats 5: +2; then 5 = 5 and
        // again 2 < 3 below: -1.
        {{2, 5, 7}, {3, 5, 7}, {1, 2, 3}, -3 + 2 - 1},
    };
    for (const Case& c : cases) {
        int n = (int)c.mine.size();
        Ints stakes = c.stakes, sorted = c.stakes;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(greedyEstimate(n, c.mine.data(), c.other.data(), stakes.data()), c.expected);
        EXPECT_EQ(stakes, sorted);
    }
}

// Two cards: every variant values the rest exactly, giving [[-4, 1], [-1, -9]] and its
// mixed solution, without a random draw.
TEST(EvaluatePosition, TwoCardExampleForEveryVariant) {
    const Rows expected = {{-4, 1}, {-1, -9}};
    const Solution& mixed = twoCardSolution;
    for (int k = 0; k < thinkVariantCount; k++) {
        SCOPED_TRACE(thinkVariants[k].name);
        const ThinkVariant& v = thinkVariants[k].variant;
        EXPECT_EQ(payoffMatrix(twoCards, v), expected);
        setRandomSeed(31337);
        Solution got = evaluate(twoCards, v);
        EXPECT_EQ(got.row, mixed.row);
        EXPECT_EQ(got.col, mixed.col);
        EXPECT_EQ(got.value, mixed.value);
        EXPECT_EQ(getRandomSeed(), 31337u);
    }
}

// Three cards: the matrices of the worked example; the evaluation then solves exactly that
// matrix, drawing the same numbers.
TEST(EvaluatePosition, ThreeCardExampleForEveryVariant) {
    // Cells (5, 2) and (5, 3) of the look-ahead: +3 plus the sub-game [[-7, 5], [-5, -7]].
    const double lookaheadCell = 3 + -5.285714285714286;  // the sub-game's value, -37/7
    EXPECT_NEAR(lookaheadCell, -16.0 / 7, 1e-14);
    const Rows pairwise = {{-5.0 / 4, -5.0 / 4, 4}, {5.0 / 4, 5.0 / 4, -3}, {-0.5, -0.5, 0}};
    Rows tieCredited = pairwise;
    tieCredited[2][2] = 3;
    const Rows greedy = {{2, 2, 4}, {-2, -2, 2}, {-2, -2, 2}};
    const Rows lookahead = {{-2, -2, 4}, {2, 2, 2}, {lookaheadCell, lookaheadCell, 2}};
    const std::vector<std::pair<const char*, Rows>> cases = {
        {"t000", pairwise},  {"t001", tieCredited}, {"t010", greedy},
        {"t100", lookahead}, {"t101", lookahead},   {"t200", pairwise}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const ThinkVariant v = variantNamed(c.first);
        EXPECT_EQ(payoffMatrix(threeCards, v), c.second);
        for (std::uint32_t seed : {1u, 5000u, 77777u}) {
            setRandomSeed(seed);
            Solution want = solve(c.second);
            std::uint32_t after = getRandomSeed();
            setRandomSeed(seed);
            Solution got = evaluate(threeCards, v);
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.col, want.col);
            EXPECT_EQ(got.value, want.value);
            EXPECT_EQ(getRandomSeed(), after);
        }
    }
}

TEST(PlthinkDeathTest, InternalChecks) {
    const int hand[] = {1, 2, 3}, deck[] = {1, 2, 3};
    double row[3], col[3];
    int dst[3];
    const auto aborts = testing::KilledBySignal(SIGABRT);
    const ThinkVariant plain{0, Estimate::Pairwise, false}, unknown{0, (Estimate)2, false};
    EXPECT_EXIT(evaluatePosition(1, hand, hand, deck, plain, row, col), aborts,
                testing::Eq(checkReport("size > 1", "plthink", 409)));
    EXPECT_EXIT(evaluatePosition(3, hand, hand, deck, unknown, row, col), aborts,
                testing::Eq(checkReport("statval == 1", "plthink", 473)));
    EXPECT_EXIT(copyWithout(hand, 3, 3, dst), aborts,
                testing::Eq(checkReport("skip < size", "plthink", 576)));
}

// Every entry, compared as bytes, on thousands of positions of every size and variant;
// neither build draws a random number (a sub-game of two cards is solved in closed form).
TEST(FastPayoffMatrix, EqualsTheReferenceBitForBit) {
    std::mt19937 g(20240611);
    int tiedCells = 0, creditedTies = 0, wrappedSums = 0;
    for (int size = 2; size <= 13; size++)
        for (int trial = 0; trial < 80; trial++) {
            const Position p = randomPosition(g, size);
            std::int64_t sum = 0;
            for (int d : p.deck) sum += d;
            wrappedSums += sum > INT32_MAX;
            for (const ThinkVariant& v : allVariants()) {
                setRandomSeed(4321);
                auto fast = build(true, p, v, 1234.5);
                auto reference = build(false, p, v, -777.25);
                ASSERT_EQ(getRandomSeed(), 4321u);
                for (int i = 0; i < size; i++) {
                    const auto& f = fast[(size_t)i];
                    const auto& r = reference[(size_t)i];
                    ASSERT_EQ(std::memcmp(f.data(), r.data(), sizeof(double) * (size_t)size), 0)
                        << describe(p, v) << ", row " << i;
                    for (int j = 0; j < size; j++) {
                        bool tie = p.mine[(size_t)i] == p.other[(size_t)j];
                        tiedCells += tie;
                        creditedTies += tie && v.tieAward &&
                                        handOrder(size, p.mine.data(), p.other.data()) != 0;
                    }
                }
            }
        }
    // The positions reach the paths where the builds could part: carried and credited ties,
    // and stake sums that wrap.
    EXPECT_GT(tiedCells, 10000);
    EXPECT_GT(creditedTies, 1000);
    EXPECT_GT(wrappedSums, 50);
}

// Greedy cells of dealt hands (ascending, distinct), most of them sharing all but a few
// cards so that the walk meets long runs of equal tops, against the reference bit for bit.
TEST(FastPayoffMatrix, GreedyCellsOfDealtHandsEqualTheReference) {
    std::mt19937 g(7321);
    int sharedTops = 0;
    for (int size = 2; size <= 13; size++)
        for (int trial = 0; trial < 150; trial++) {
            Position p = randomPosition(g, size);
            p.mine = dealtHand(g, size);
            p.other = p.mine;
            // Replace 0 .. 3 of the other's cards by cards the hand lacks, or deal it anew.
            int swaps = std::uniform_int_distribution<int>(0, 4)(g);
            if (swaps == 4) p.other = dealtHand(g, size);
            for (int s = 0; s < swaps && size < 13; s++) {
                int at = std::uniform_int_distribution<int>(0, size - 1)(g), card = 0;
                do card = std::uniform_int_distribution<int>(1, 13)(g);
                while (std::count(p.other.begin(), p.other.end(), card) > 0);
                p.other[(size_t)at] = card;
                std::sort(p.other.begin(), p.other.end());
            }
            sharedTops += p.mine.back() == p.other.back() && p.mine != p.other;
            for (const ThinkVariant& v : allVariants()) {
                if (v.estimate != Estimate::Greedy) continue;
                setRandomSeed(99);
                auto fast = build(true, p, v, 1234.5);
                auto reference = build(false, p, v, -777.25);
                for (int i = 0; i < size; i++)
                    ASSERT_EQ(std::memcmp(fast[(size_t)i].data(), reference[(size_t)i].data(),
                                          sizeof(double) * (size_t)size),
                              0)
                        << describe(p, v) << ", row " << i;
            }
        }
    EXPECT_GT(sharedTops, 500);
}

}  // namespace tarn
