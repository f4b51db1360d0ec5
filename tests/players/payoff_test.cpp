// The fast payoff-matrix build against the cell-by-cell reference, bit for bit.
#include "players/payoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/random.h"
#include "players/thinkplayer.h"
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

struct Position {
    Ints mine, other, deck;
};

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
