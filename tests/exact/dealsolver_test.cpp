#include "exact/dealsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "exact/zerosum.h"
#include "exactreference.h"

namespace tarn {

namespace {

using Cards = std::vector<int>;

DealPosition position(const Cards& stakes, const Cards& first, const Cards& second, int carry = 0,
                      int lead = 0) {
    DealPosition p;
    p.cards = static_cast<int>(stakes.size());
    std::copy(stakes.begin(), stakes.end(), p.stakes);
    std::copy(first.begin(), first.end(), p.first);
    std::copy(second.begin(), second.end(), p.second);
    p.carry = carry;
    p.lead = lead;
    return p;
}

Cards upTo(int n) {
    Cards c(n);
    std::iota(c.begin(), c.end(), 1);
    return c;
}

Cards without(const Cards& c, int i) {
    Cards r = c;
    r.erase(r.begin() + i);
    return r;
}

// The game solved afresh over the cards themselves, every card its own line, states keyed by
// the cards both sides hold: the reference that the interleaving states are checked against.
struct PlainSolver {
    Cards stakes;
    DealObjective objective;
    std::map<std::tuple<Cards, Cards, int, int>, double> memo;
    std::set<std::tuple<Cards, Cards, int, int>> walked;

    // The value for the first side with hands a and b at turn t, carry on its stake and lead.
    double value(const Cards& a, const Cards& b, int carry, int lead) {
        const int n = static_cast<int>(a.size()), t = static_cast<int>(stakes.size()) - n;
        const auto key = std::make_tuple(a, b, carry, lead);
        const auto found = memo.find(key);
        if (found != memo.end()) return found->second;
        std::vector<double> m(n * n);
        const int stake = stakes[t] + carry;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int gain = a[i] > b[j] ? stake : a[i] < b[j] ? -stake : 0;
                const int nextCarry = a[i] == b[j] ? stake : 0;
                double v;
                if (n == 1)
                    v = objective == DealObjective::Win ? (lead + gain > 0) - (lead + gain < 0)
                                                        : gain;
                else if (objective == DealObjective::Win)
                    v = value(without(a, i), without(b, j), nextCarry, lead + gain);
                else
                    v = gain + value(without(a, i), without(b, j), nextCarry, 0);
                m[i * n + j] = v;
            }
        std::vector<double> p(n), q(n);
        double v = 0;
        EXPECT_EQ(solveZeroSumGame(n, n, m.data(), n, p.data(), q.data(), &v),
                  ZeroSumStatus::Solved);
        memo[key] = v;
        return v;
    }
};

// Walks every state that can follow the table's position, comparing each state's value with
// the plain solver's and checking its equilibrium: neither side's best card against the
// other's mix does better than the value (beyond the tolerance). Returns the states seen.
int walk(DealTable* table, PlainSolver& plain, const Cards& a, const Cards& b, int carry,
         int lead) {
    if (!plain.walked.insert(std::make_tuple(a, b, carry, lead)).second) return 0;
    DealTurnSolution s;
    const int n = static_cast<int>(a.size());
    EXPECT_EQ(solveDealTurn(table, n, a.data(), b.data(), carry, lead, &s), DealStatus::Solved);
    EXPECT_NEAR(s.value, plain.value(a, b, carry, lead), 1e-9);
    double best = -1e300, bestOther = -1e300, mixed = 0, sumA = 0, sumB = 0;
    for (int c = 0; c < n; ++c) {
        best = std::max(best, s.firstCardValue[c]);
        bestOther = std::max(bestOther, s.secondCardValue[c]);
        mixed += s.firstMix[c] * s.firstCardValue[c];
        sumA += s.firstMix[c];
        sumB += s.secondMix[c];
    }
    EXPECT_NEAR(sumA, 1, 1e-12);
    EXPECT_NEAR(sumB, 1, 1e-12);
    EXPECT_NEAR(mixed, s.value, 1e-9);
    // The first side's best card gains at most the value; the second side's best card at
    // most minus the value: together the gap.
    EXPECT_LE(best + bestOther, 1e-9 * 100);
    if (n == 1) return 1;
    const int t = static_cast<int>(plain.stakes.size()) - n;
    int seen = 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int stake = plain.stakes[t] + carry;
            const int gain = a[i] > b[j] ? stake : a[i] < b[j] ? -stake : 0;
            seen += walk(table, plain, without(a, i), without(b, j), a[i] == b[j] ? stake : 0,
                         table->objective == DealObjective::Win ? lead + gain : 0);
        }
    return seen;
}

}  // namespace

// Positions of one to three cards worked out by hand.
TEST(DealSolver, HandWorkedPositions) {
    struct Case {
        const char* what;
        DealPosition position;
        DealObjective objective;
        double value;
    };
    const auto win = DealObjective::Win, points = DealObjective::Points;
    const std::vector<Case> cases = {
        {"one card, won", position({5}, {3}, {2}), points, 5},
        {"one card, lost with a carry", position({5}, {1}, {2}, 4), points, -9},
        {"one card, a last-turn tie scores nothing", position({3}, {2}, {2}, 7), points, 0},
        // Each side holds 1 and 2: whoever plays 2 on the larger stake takes it, the other
        // stake is tied away or won back; both play 2 first when the first stake is larger.
        {"two cards, the same hands", position({4, 1}, {1, 2}, {1, 2}), points, 0},
        // Stake 4, then 5: the matrix [[-4, 1], [-1, -9]], value -37/13.
        {"two cards, mixed", position({4, 5}, {1, 3}, {2, 3}), points, -37.0 / 13},
        // With 2 carried the first stake is 6: [[-6, -1], [1, -11]], value -67/17.
        {"two cards, mixed with a carry", position({4, 5}, {1, 3}, {2, 3}, 2), points, -67.0 / 17},
        // Stakes 3, 1, 6: playing 4 first guarantees 2 (a saddle point against 2 or 3).
        {"three cards, pure", position({3, 1, 6}, {1, 4, 5}, {2, 3, 5}), points, 2},
        // Behind by 10 the first side cannot catch up; behind by 5 it draws at best.
        {"one card, to win: behind", position({5}, {3}, {2}, 0, -10), win, -1},
        {"one card, to win: a draw", position({5}, {3}, {2}, 0, -5), win, 0},
        // [[-1, 1], [-1, -1]]: the second side plays 2 and the first loses whatever it does.
        {"two cards, to win", position({4, 5}, {1, 3}, {2, 3}), win, -1},
        // Ahead by 4: [[0, 1], [1, -1]] (a draw, two wins, a loss), value 1/3.
        {"two cards, to win, ahead by 4", position({4, 5}, {1, 3}, {2, 3}, 0, 4), win, 1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DealTable table;
        double value = 99;
        ASSERT_EQ(solveDeal(c.position, c.objective, &table, &value), DealStatus::Solved);
        EXPECT_NEAR(value, c.value, 1e-12);
    }
}

// The mixes and card values at the root of the worked positions: 1 with 8/13 against 2 with
// 10/13; in the three-card position the second side's 2 and 3 are one line (no card of the
// first side between them), played as 2.
TEST(DealSolver, MixesAndCardValuesOfAPosition) {
    DealTable table;
    double value;
    const DealPosition two = position({4, 5}, {3, 1}, {2, 3});
    ASSERT_EQ(solveDeal(two, DealObjective::Points, &table, &value), DealStatus::Solved);
    DealTurnSolution s;
    ASSERT_EQ(solveDealTurn(&table, 2, two.first, two.second, 0, 0, &s), DealStatus::Solved);
    EXPECT_NEAR(s.firstMix[0], 5.0 / 13, 1e-12);  // the card 3
    EXPECT_NEAR(s.firstMix[1], 8.0 / 13, 1e-12);
    EXPECT_NEAR(s.secondMix[0], 10.0 / 13, 1e-12);
    EXPECT_NEAR(s.firstCardValue[0], -37.0 / 13, 1e-12);
    EXPECT_NEAR(s.secondCardValue[1], 37.0 / 13, 1e-12);

    const DealPosition three = position({3, 1, 6}, {1, 4, 5}, {2, 3, 5});
    ASSERT_EQ(solveDeal(three, DealObjective::Points, &table, &value), DealStatus::Solved);
    ASSERT_EQ(solveDealTurn(&table, 3, three.first, three.second, 0, 0, &s), DealStatus::Solved);
    EXPECT_EQ(s.firstMix[1], 1);
    EXPECT_EQ(s.secondMix[0], 1);
    // Each card of the first side against 2: 1 loses 3 and then the rest is worth 1 (-2);
    // 5 wins 3 and the rest, [1, 4] against [3, 5], is worth -37/7.
    EXPECT_NEAR(s.firstCardValue[0], -2, 1e-12);
    EXPECT_NEAR(s.firstCardValue[1], 2, 1e-12);
    EXPECT_NEAR(s.firstCardValue[2], -16.0 / 7, 1e-12);
    // A carry that no run of ties before the second turn leaves is no state of this deal.
    const int a[] = {1, 4}, b[] = {2, 3};
    EXPECT_EQ(solveDealTurn(&table, 2, a, b, 2, 0, &s), DealStatus::BadPosition);
    EXPECT_EQ(solveDealTurn(&table, 2, a, b, 3, 0, &s), DealStatus::Solved);
}

// Both sides holding the same cards, the deal is worth 0 to either, whatever the deck.
TEST(DealSolver, EverySymmetricDealIsWorthZero) {
    std::mt19937 gen(13);
    for (int round = 0; round < 270; ++round) {
        const int n = 1 + round % 9;
        Cards stakes = upTo(n);
        std::shuffle(stakes.begin(), stakes.end(), gen);
        Cards hand = upTo(n);
        if (round % 3 == 0)  // any cards, not only 1..n
            for (int& c : hand) c = c * 3 + static_cast<int>(gen() % 3);
        const int carry = round % 4 == 0 ? static_cast<int>(gen() % 9) : 0;
        for (auto objective : {DealObjective::Points, DealObjective::Win}) {
            if (objective == DealObjective::Win && n > 7) continue;
            DealTable table;
            double value = 99;
            ASSERT_EQ(solveDeal(position(stakes, hand, hand, carry), objective, &table, &value),
                      DealStatus::Solved)
                << n << " cards, carry " << carry << " win " << (int)objective << " " << hand[0];
            EXPECT_NEAR(value, 0, 1e-9) << n << " cards";
        }
    }
}

// Every state of sampled deals of up to six cards, the hands equal or not: the interleaving
// states give the plain states' values and every state's mixes are an equilibrium.
TEST(DealSolver, InterleavingStatesMatchPlainStatesAndAreEquilibria) {
    std::mt19937 gen(5);
    for (int round = 0; round < 12; ++round) {
        const int n = 3 + round % 4;
        Cards stakes = upTo(n), a = upTo(n), b = upTo(n);
        std::shuffle(stakes.begin(), stakes.end(), gen);
        if (round % 2)
            for (int i = 0; i < n; ++i)
                a[i] = 2 * i + 1, b[i] = 3 * i + static_cast<int>(gen() % 3);
        for (auto objective : {DealObjective::Points, DealObjective::Win}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " win " << (int)objective);
            DealTable table;
            double value;
            ASSERT_EQ(
                solveDeal(position(stakes, a, b, 0, round % 3 - 1), objective, &table, &value),
                DealStatus::Solved);
            PlainSolver plain{stakes, objective, {}, {}};
            walk(&table, plain, a, b, 0, objective == DealObjective::Win ? round % 3 - 1 : 0);
        }
    }
}

// Deals played to win whose solution once failed: states among them hold matrix games too
// close for floating point. The first deal is solved whole (the others' hard states as
// positions of their own, to keep the sanitizer runs short), and each hard state's value in
// its table is the independent rational solve's of that state as a position of its own.
TEST(DealSolver, DealsWithGamesTooCloseForFloatingPointAreSolved) {
    struct Hard {
        int cardsLeft, lead;
        Cards first, second;
    };
    struct Deal {
        const char* what;
        Cards stakes;
        bool whole;  // solve the whole deal, or each hard state as a position of its own
        std::vector<Hard> hard;
    };
    const std::vector<Deal> deals = {
        {"12 cards from state 1",
         {9, 3, 10, 11, 2, 1, 6, 7, 8, 5, 12, 4},
         true,
         {{7, 3, {2, 3, 4, 7, 9, 10, 11}, {1, 2, 4, 5, 6, 8, 10}},
          {8, 5, {1, 3, 5, 6, 7, 9, 10, 11}, {1, 2, 4, 5, 7, 8, 9, 10}}}},
        {"12 cards from state 5",
         {5, 1, 12, 7, 10, 6, 2, 11, 3, 8, 9, 4},
         false,
         {{7, 1, {1, 4, 5, 8, 9, 11, 12}, {2, 3, 5, 6, 7, 9, 10}}}},
        {"13 cards from state 1",
         {8, 10, 13, 11, 12, 3, 1, 5, 2, 9, 7, 6, 4},
         false,
         {{8, 10, {1, 2, 3, 4, 5, 9, 10, 11}, {1, 2, 5, 6, 7, 8, 9, 11}}}},
    };
    for (const Deal& d : deals) {
        SCOPED_TRACE(d.what);
        const int n = static_cast<int>(d.stakes.size());
        DealTable table;
        double value = 0;
        if (d.whole) {
            ASSERT_EQ(
                solveDeal(position(d.stakes, upTo(n), upTo(n)), DealObjective::Win, &table, &value),
                DealStatus::Solved);
        }
        for (const Hard& h : d.hard) {
            const Cards rest(d.stakes.end() - h.cardsLeft, d.stakes.end());
            const DealPosition p = position(rest, h.first, h.second, 0, h.lead);
            DealTurnSolution s;
            if (!d.whole) {
                ASSERT_EQ(solveDeal(p, DealObjective::Win, &table, &value), DealStatus::Solved);
            }
            ASSERT_EQ(
                solveDealTurn(&table, h.cardsLeft, h.first.data(), h.second.data(), 0, h.lead, &s),
                DealStatus::Solved);
            EXPECT_NEAR(s.value, referenceDealValue(p, DealObjective::Win), 1e-12);
        }
    }
}

// A table to win grows when asked for states its deal did not reach (another lead at the
// first turn, or a later turn after other play): each answer is the one a table solved from
// that position gives, to the bit, and every state kept before keeps its value.
TEST(DealSolver, StatesAddedToATableToWinHaveTheValuesOfAFreshSolve) {
    struct Ask {
        int cardsLeft, carry, lead;
        Cards first, second;
    };
    const Cards stakes = {4, 7, 1, 6, 3, 8, 2, 5};
    const Cards a = {1, 3, 4, 6, 9, 10, 12, 13}, b = {2, 3, 5, 7, 8, 10, 11, 13};
    const std::vector<Ask> asks = {
        {8, 0, 3, a, b},
        {8, 0, -6, a, b},
        {8, 0, 11, b, a},
        {6, 0, -2, {1, 4, 6, 9, 12, 13}, {2, 3, 5, 8, 10, 13}},
        {5, 1, 5, {3, 4, 6, 9, 10}, {2, 5, 7, 8, 11}},
    };
    DealTable grown;
    double value;
    ASSERT_EQ(solveDeal(position(stakes, a, b), DealObjective::Win, &grown, &value),
              DealStatus::Solved);
    DealTurnSolution before;
    ASSERT_EQ(solveDealTurn(&grown, 8, a.data(), b.data(), 0, 0, &before), DealStatus::Solved);
    const long long reached = dealStates(grown);
    for (const Ask& ask : asks) {
        SCOPED_TRACE(::testing::Message() << ask.cardsLeft << " cards, lead " << ask.lead);
        const long long states = dealStates(grown);
        DealTurnSolution got, fresh;
        ASSERT_EQ(solveDealTurn(&grown, ask.cardsLeft, ask.first.data(), ask.second.data(),
                                ask.carry, ask.lead, &got),
                  DealStatus::Solved);
        EXPECT_GE(dealStates(grown), states);
        DealTable alone;
        const Cards rest(stakes.end() - ask.cardsLeft, stakes.end());
        ASSERT_EQ(solveDeal(position(rest, ask.first, ask.second, ask.carry, ask.lead),
                            DealObjective::Win, &alone, &value),
                  DealStatus::Solved);
        ASSERT_EQ(solveDealTurn(&alone, ask.cardsLeft, ask.first.data(), ask.second.data(), 0,
                                ask.lead, &fresh),
                  DealStatus::Solved);
        EXPECT_EQ(got.value, fresh.value);
        for (int c = 0; c < ask.cardsLeft; ++c) {
            EXPECT_EQ(got.firstMix[c], fresh.firstMix[c]) << c;
            EXPECT_EQ(got.secondMix[c], fresh.secondMix[c]) << c;
            EXPECT_EQ(got.firstCardValue[c], fresh.firstCardValue[c]) << c;
            EXPECT_EQ(got.secondCardValue[c], fresh.secondCardValue[c]) << c;
        }
    }
    EXPECT_GT(dealStates(grown), reached);
    DealTurnSolution after;
    ASSERT_EQ(solveDealTurn(&grown, 8, a.data(), b.data(), 0, 0, &after), DealStatus::Solved);
    EXPECT_EQ(after.value, before.value);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(after.firstCardValue[c], before.firstCardValue[c]) << c;
}

TEST(DealSolver, RefusesBadPositions) {
    DealTable table;
    double value;
    const std::vector<std::pair<const char*, DealPosition>> cases = {
        {"no cards", position({}, {}, {})},
        {"a card twice in a hand", position({1, 2}, {1, 1}, {1, 2})},
        {"a stake below 1", position({0, 2}, {1, 2}, {1, 2})},
        {"a negative carry", position({1, 2}, {1, 2}, {1, 2}, -1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(solveDeal(c.second, DealObjective::Points, &table, &value),
                  DealStatus::BadPosition)
            << c.first;
    // The win objective keeps score differences of up to 127 points.
    EXPECT_EQ(solveDeal(position({100, 28}, {1, 2}, {1, 2}), DealObjective::Win, &table, &value),
              DealStatus::BadPosition);
    EXPECT_EQ(solveDeal(position({100, 27}, {1, 2}, {1, 2}), DealObjective::Win, &table, &value),
              DealStatus::Solved);
}

}  // namespace tarn
