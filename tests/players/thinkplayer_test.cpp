#include "players/thinkplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "game/random.h"
#include "solversupport.h"
#include "support.h"

namespace tarn {

namespace {

using Ints = std::vector<int>;

std::unique_ptr<ThinkStrategy> make(const char* name) {
    return std::unique_ptr<ThinkStrategy>(
        static_cast<ThinkStrategy*>(thinkFactory.create(name).release()));
}

// The names of every variant, from the player's own table.
std::vector<const char*> variantNames() {
    std::vector<const char*> names;
    for (int i = 0; i < thinkVariantCount; i++) names.push_back(thinkVariants[i].name);
    return names;
}
const std::vector<const char*> allVariants = variantNames();

}  // namespace

TEST(ThinkStrategyFactory, AcceptsTheSixVariantsInAnyCase) {
    struct Accepted {
        const char* name;
        int lookahead, statval, tieAward;
    };
    const Accepted accepted[] = {{"t000", 0, 0, 0}, {"T001", 0, 0, 1}, {"t010", 0, 1, 0},
                                 {"T100", 1, 0, 0}, {"t101", 1, 0, 1}, {"T200", 2, 0, 0}};
    for (const Accepted& a : accepted) {
        auto s = make(a.name);
        ASSERT_NE(s, nullptr) << a.name;
        EXPECT_EQ(s->name, a.name);
        EXPECT_EQ(s->variant.lookahead, a.lookahead) << a.name;
        EXPECT_EQ((int)s->variant.estimate, a.statval) << a.name;
        EXPECT_EQ((int)s->variant.tieAward, a.tieAward) << a.name;
    }
    for (const char* name : {"t011", "t110", "t111", "t201", "t210", "t211", "t00", "t0000",
                             "t000 ", " t000", "", "think", "u000"})
        EXPECT_EQ(thinkFactory.create(name), nullptr) << '"' << name << '"';
}

TEST(ThinkStrategyFactory, HelpIsThreeLines) {
    testing::internal::CaptureStderr();
    thinkFactory.printHelp(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), thinkHelp);
}

// The card is drawn with one number: the first card when r - 8/13 <= 0, else the last,
// whose probability is never subtracted. -v shows both strategies, "%5.2f " each.
TEST(ThinkStrategy, ChoosesByOneDrawAndPrintsStrategies) {
    const double firstProbability = twoCardSolution.row[0];
    bool sawFirst = false, sawLast = false;
    for (const char* name : allVariants) {
        auto s = make(name);
        for (std::uint32_t seed = 0; seed < 134456; seed += 9973) {
            std::uint32_t next = nextState(seed);
            int expected = next / 134456.0 - firstProbability <= 0 ? 1 : 3;
            (expected == 1 ? sawFirst : sawLast) = true;
            setRandomSeed(seed);
            verbose = true;
            testing::internal::CaptureStdout();
            int card =
                s->chooseCard(2, twoCards.mine.data(), twoCards.other.data(), twoCards.deck.data());
            std::string printed = testing::internal::GetCapturedStdout();
            verbose = false;
            EXPECT_EQ(card, expected) << name << " " << seed;
            EXPECT_EQ(getRandomSeed(), next);
            EXPECT_EQ(printed, " 0.62  0.38 \n 0.77  0.23 \n");
        }
    }
    EXPECT_TRUE(sawFirst && sawLast);
}

// With three cards the solve may draw for its ties; the card's draw comes after it.
TEST(ThinkStrategy, CardDrawFollowsTheSolve) {
    const Rows pairwise = {{-5.0 / 4, -5.0 / 4, 4}, {5.0 / 4, 5.0 / 4, -3}, {-0.5, -0.5, 0}};
    auto s = make("t000");
    std::set<int> cards;
    for (std::uint32_t seed = 0; seed < 134456; seed += 4999) {
        setRandomSeed(seed);
        std::vector<double> p = solve(pairwise).row;
        std::uint32_t next = nextState(getRandomSeed());
        double r = next / 134456.0;
        int expected = r - p[0] <= 0 ? 1 : r - p[0] - p[1] <= 0 ? 4 : 5;
        cards.insert(expected);
        setRandomSeed(seed);
        EXPECT_EQ(s->chooseCard(3, threeCards.mine.data(), threeCards.other.data(),
                                threeCards.deck.data()),
                  expected)
            << seed;
        EXPECT_EQ(getRandomSeed(), next);
    }
    EXPECT_GE(cards.size(), 2u);
}

// [1, 13] against [5, 6]: row 13 is at least as good in both columns, so the first card
// has probability 0; a draw of exactly 0 still selects it, any other draw the last card.
TEST(ThinkStrategy, DrawOfZeroSelectsTheFirstCard) {
    const Position p{{1, 13}, {5, 6}, {2, 3}};
    auto s = make("t000");
    EXPECT_EQ(evaluate(p, s->variant).row, (std::vector<double>{0, 1}));
    std::uint32_t beforeZero = 0;
    while (nextState(beforeZero) != 0) beforeZero++;
    for (std::uint32_t seed : {beforeZero, beforeZero + 1, 0u}) {
        setRandomSeed(seed);
        int card = s->chooseCard(2, p.mine.data(), p.other.data(), p.deck.data());
        EXPECT_EQ(card, nextState(seed) == 0 ? 1 : 13) << seed;
    }
}

TEST(ThinkStrategy, OneCardDrawsAndPrintsNothing) {
    const int mine[] = {7}, other[] = {3}, deck[] = {5};
    for (const char* name : allVariants) {
        setRandomSeed(2468);
        verbose = veryVerbose = true;
        testing::internal::CaptureStdout();
        int card = make(name)->chooseCard(1, mine, other, deck);
        std::string printed = testing::internal::GetCapturedStdout();
        verbose = veryVerbose = false;
        EXPECT_EQ(card, 7);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(getRandomSeed(), 2468u);
    }
}

namespace {
// A random position as the engine passes it: two ascending hands drawn from 1..13 and a
// deck whose current stake may carry earlier ties.
Position randomPosition(std::mt19937& g, int size) {
    Position p{dealtHand(g, size), dealtHand(g, size), Ints((size_t)size)};
    for (int& d : p.deck) d = std::uniform_int_distribution<int>(1, 13)(g);
    p.deck[(size_t)size - 1] += std::uniform_int_distribution<int>(0, 1)(g) * 7;
    return p;
}

// The card a player chooses and the random state after it.
std::pair<int, std::uint32_t> choice(const char* name, const Position& p, std::uint32_t seed) {
    setRandomSeed(seed);
    int card =
        make(name)->chooseCard((int)p.mine.size(), p.mine.data(), p.other.data(), p.deck.data());
    return {card, getRandomSeed()};
}
}  // namespace

// "t200" looks ahead only at a depth that never comes, so it plays as "t000"; "t101" plays
// as "t100" with three cards left (ties inside ascending two-card sub-games are valued
// alike) and as "t001" otherwise.
TEST(ThinkStrategy, EquivalentVariantsChooseAlike) {
    std::mt19937 g(7);
    for (int size = 2; size <= 13; size++)
        for (int trial = 0; trial < 8; trial++) {
            Position p = randomPosition(g, size);
            std::uint32_t seed = (std::uint32_t)(size * 1000 + trial);
            SCOPED_TRACE(std::to_string(size) + " cards, seed " + std::to_string(seed));
            EXPECT_EQ(choice("t200", p, seed), choice("t000", p, seed));
            EXPECT_EQ(choice("t101", p, seed), choice(size == 3 ? "t100" : "t001", p, seed));
        }
}

// ---------------------------------------------------------------- whole program

namespace {
// Runs the program in a fresh directory whose log holds one seed line; returns the result
// and the log written.
std::pair<RunResult, std::string> seededRun(const std::vector<std::string>& args) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    RunResult r = runTarn(args, "", dir.path());
    return {r, readFile(dir.file("tarn.log"))};
}

// Every character but the line ends becomes 'x', leaving the layout.
std::string shape(std::string text) {
    for (char& c : text)
        if (c != '\n') c = 'x';
    return text;
}

// The layout of one solve's -vv print and of one -v strategy print, for n cards.
std::string matrixShape(int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += "\n" + std::string((size_t)(7 * n), 'x');
    return text + "\n\n";
}
std::string strategyShape(int n) {
    std::string line = std::string((size_t)(6 * n), 'x') + "\n";
    return line + line;
}
}  // namespace

TEST(ThinkEndToEnd, SeededRunsRepeatAndContinue) {
    auto once = seededRun({"t000", "t101", "-n3"});
    auto again = seededRun({"t000", "t101", "-n3"});
    ASSERT_EQ(once.first.status, 0) << once.first.err;
    EXPECT_EQ(once.first.out, "");
    EXPECT_EQ(withoutTimes(once.second), withoutTimes(again.second));
    EXPECT_EQ(logValues(once.second, "MOVES").size(), 39u);

    // Two runs of two games on one log play the same games as one run of four.
    TempDir split;
    writeFile(split.file("tarn.log"), "SEED 12345\n");
    for (int run = 0; run < 2; run++)
        ASSERT_EQ(runTarn({"T010", "t100", "-n2", "-c7"}, "", split.path()).status, 0);
    std::string twoRuns = readFile(split.file("tarn.log"));
    auto oneRun = seededRun({"T010", "t100", "-n4", "-c7"});
    EXPECT_EQ(logValues(twoRuns, "MOVES"), logValues(oneRun.second, "MOVES"));
    EXPECT_EQ(logValues(twoRuns, "FINAL_SCORE"), logValues(oneRun.second, "FINAL_SCORE"));
    EXPECT_EQ(logValues(twoRuns, "SEED").back(), logValues(oneRun.second, "SEED").back());
    EXPECT_EQ(logValues(twoRuns, "STRATA"), (std::vector<std::string>{"T010", "T010"}));
}

// -v prints both strategies of every turn with more than one card, -vv each solve's matrix
// before them (for "t100" at three cards, its nine sub-games first); all on standard output.
TEST(ThinkEndToEnd, VerbosePrintsGoToStandardOutputOnly) {
    for (bool very : {false, true}) {
        auto run = seededRun({"t100", "t010", "-c4", very ? "-vv" : "-v"});
        ASSERT_EQ(run.first.status, 0);
        EXPECT_EQ(run.first.err, bannerLine + "Log file is tarn.log\n");
        std::string expected;
        for (int n = 4; n >= 2; n--)
            for (bool lookahead : {true, false}) {
                if (very && lookahead && n == 3)
                    for (int cell = 0; cell < 9; cell++) expected += matrixShape(2);
                if (very) expected += matrixShape(n);
                expected += strategyShape(n);
            }
        EXPECT_EQ(shape(run.first.out), expected) << very;
    }
}

TEST(ThinkEndToEnd, HelpListingEndsWithTheThinkLines) {
    auto run = seededRun({"t011", "t000"});
    EXPECT_EQ(run.first.status, 2);
    const std::string& lines = thinkHelp;
    ASSERT_GE(run.first.err.size(), lines.size());
    EXPECT_EQ(run.first.err.substr(run.first.err.size() - lines.size()), lines);
}

}  // namespace tarn
