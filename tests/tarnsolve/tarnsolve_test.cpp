#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/random.h"
#include "support.h"

namespace tarn {

namespace {

RunResult solve(const std::vector<std::string>& args, const std::string& dir = "/tmp") {
    return runProgram(TARNSOLVE_BINARY, args, "", dir);
}

const char* const header = "card  probability        value\n";

// A start seed whose three-card deal brings up the stakes 1, 2, 3 in that order: the
// engine's shuffle, done here by its rules.
std::uint32_t seedForStakesInOrder() {
    for (std::uint32_t seed = 0;; ++seed) {
        setRandomSeed(seed);
        int deck[3] = {1, 2, 3};
        for (int t = 0; t < 3; ++t) std::swap(deck[t], deck[static_cast<int>(uniformRandom() * 3)]);
        if (deck[2] == 1 && deck[1] == 2 && deck[0] == 3) return seed;
    }
}

}  // namespace

// Positions worked out by hand, as text and as JSON.
TEST(Tarnsolve, AnswersPositions) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases = {
        // Stakes 4 then 5: [[-4, 1], [-1, -9]], 1 with 8/13, value -37/13 for either card.
        {{"-c2", "--deck", "4,5", "--hands", "1,3/2,3"},
         std::string("value for the first side: -2.846154\n") + header +
             "   1     0.615385    -2.846154\n"
             "   3     0.384615    -2.846154\n"},
        {{"--deck=4,5", "--hands=3,1/2,3", "--json"},
         "{\"value\": -2.846154, \"strategy\": {\"3\": 0.384615, \"1\": 0.615385}, "
         "\"card_values\": {\"3\": -2.846154, \"1\": -2.846154}}\n"},
        // With 2 carried the first stake is 6: [[-6, -1], [1, -11]], value -67/17, 1 with 12/17.
        {{"--deck", "4,5", "--hands", "1,3/2,3", "--carry", "2", "--json"},
         "{\"value\": -3.941176, \"strategy\": {\"1\": 0.705882, \"3\": 0.294118}, "
         "\"card_values\": {\"1\": -3.941176, \"3\": -3.941176}}\n"},
        // The stake matcher plays 2 on the stake 2: 1 loses 2 and wins 1 back; 2 ties, and the
        // carried 3 is lost in the tie of the last turn.
        {{"-c2", "--deck", "2,1", "--against", "MATCH"},
         std::string("value of the best response to MATCH: 0.000000\n") + header +
             "   1     0.000000    -1.000000\n"
             "   2     1.000000     0.000000\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = solve(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, "");
    }
}

TEST(Tarnsolve, RefusesBadCommandLinesWithStatusTwo) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "tarnsolve: give a position (--deck), a log to review (--review) or --play\n"},
        {{"-c14", "--deck", "1"}, "tarnsolve: the card count must be 1 to 13, not 14\n"},
        {{"-c3", "--deck", "1,2"}, "tarnsolve: --deck lists 2 stakes for 3 cards\n"},
        {{"--deck", "1,0"},
         "tarnsolve: --deck takes stakes of at least 1 separated by commas, not 1,0\n"},
        {{"--deck", "1,2", "--hands", "1,2"},
         "tarnsolve: --hands takes two lists of cards, A1,A2,.../B1,B2,..., not 1,2\n"},
        {{"--deck", "1,2", "--hands", "1,1/1,2"}, "tarnsolve: a hand holds the card 1 twice\n"},
        {{"--deck", "1,2", "--hands", "1/1"},
         "tarnsolve: --hands must give 2 cards to each side\n"},
        {{"--deck", "1", "--review", "x"},
         "tarnsolve: --deck, --review and --play go one at a time\n"},
        {{"--review", "x", "--json"},
         "tarnsolve: --hands, --carry, --against and --json go with --deck\n"},
        {{"--deck", "1", "--game", "2"}, "tarnsolve: --game goes with --review\n"},
        {{"--deck"}, "tarnsolve: --deck needs a value\n"},
        {{"--deck", "1", "--frobnicate"}, "tarnsolve: unknown option --frobnicate\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = solve(c.first);
        EXPECT_EQ(r.status, 2) << c.second;
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.second);
        EXPECT_NE(r.err.find("usage: tarnsolve"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    // A player whose play is not known is refused with the list of players.
    const RunResult r = solve({"--deck", "1,2", "--against", "human"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("exactwin: "), std::string::npos);
}

// Two people's logged game on the stakes 1, 2, 3 (both hold 1, 2, 3). Both play 1 first in
// the equilibrium; B's 3 there wins 1 but leaves 1, 2 against 2, 3 with stakes 2 and 3,
// worth -5 to B: it gives up 4. Then A's 2 is its best card (worth 5 whatever B plays) and
// the last turn is forced.
TEST(Tarnsolve, ReviewsALoggedGame) {
    TempDir dir;
    const std::string log =
        "SEED " + std::to_string(seedForStakesInOrder()) +
        "\nSTART_TIME Thu Dec 24 03:58:43 2026\nSTART_CLOCK 0      0.000\nSTRATA human\n"
        "STRATB Human\nMOVES  1  3\nMOVES  2  1\nMOVES  3  2\nFINAL_SCORE   5   1\n"
        "END_TIME Thu Dec 24 03:58:43 2026\nEND_CLOCK 0      0.000\nSEED 1\n";
    writeFile(dir.file("tarn.log"), log);
    const RunResult r = solve({"--review", "tarn.log"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected[] = {
        "run 1, game 1: human (A) against Human (B), 3 cards, value 0.000000 for A\n",
        "turn  stake  card A  card B  A gave up  B gave up  mix A | mix B\n",
        "\n   1      1       1       3   0.000000   4.000000  1:1.000 | 1:1.000\n",
        "\n   2      2       2       1   0.000000   0.000000  2:1.000 | ",
        "\n   3      3       3       2   0.000000   0.000000  3:1.000 | 2:1.000\n",
        "\ntotal                            0.000000   4.000000\n\n",
    };
    for (const std::string& line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << line;

    // A game that does not replay as logged stops the review with status 1.
    std::string edited = log;
    edited.replace(edited.find("STRATA human"), 12, "STRATA random");
    writeFile(dir.file("edited.log"), edited);
    const RunResult e = solve({"--review", "edited.log"}, dir.path());
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find(": differs at game 1 turn 1: logged 1 3, replayed "), std::string::npos)
        << e.err;
}

// A person's games against exact are logged as tarn logs them, and review as any tarn log.
TEST(Tarnsolve, PlaysAPersonAgainstExactAndReviewsTheGame) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    const RunResult r = runProgram(TARNSOLVE_BINARY, {"--play", "-c3"}, "1\n2\n3\nn\n", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "TARN 0.7 95/12/05\nLog file is tarn.log\n");
    const std::string log = readFile(dir.file("tarn.log"));
    EXPECT_NE(log.find("\nSTRATA exact\nSTRATB human\nMOVES  "), std::string::npos) << log;
    size_t moves = 0;
    for (size_t at = 0; (at = log.find("\nMOVES ", at + 1)) != std::string::npos;) ++moves;
    EXPECT_EQ(moves, 3u);
    EXPECT_NE(log.find("\nFINAL_SCORE "), std::string::npos);
    const RunResult review = solve({"--review", "tarn.log"}, dir.path());
    EXPECT_EQ(review.status, 0) << review.err;
    // exact plays its equilibrium: it gives up nothing.
    EXPECT_NE(review.out.find("\ntotal                            0.000000  "), std::string::npos)
        << review.out;
}

}  // namespace tarn
