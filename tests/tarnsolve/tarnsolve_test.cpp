#include <gtest/gtest.h>
#include <unistd.h>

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

// An outside player's mix asked at every state: the best response to the examples, which
// play random's rule, is the one to random, whether the mix is asked once per interleaving or
// at every state (the fake player's values mode).
TEST(Tarnsolve, BestRespondsToAnOutsidePlayer) {
    TempDir dir;
    const std::vector<std::string> position = {"--deck", "4,7,1,6,2,5,3", "--carry", "2"};
    std::vector<std::string> args = position;
    args.insert(args.end(), {"--against", "random", "--json"});
    const RunResult expected = solve(args, dir.path());
    ASSERT_EQ(expected.status, 0);
    const std::vector<std::string> engines = {
        "name=py cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py",
        "name=py cmd=" CRANDOM_BINARY,
        "name=py cmd=" FAKEPLAYER_BINARY " arg=values",
    };
    for (const std::string& engine : engines) {
        args = position;
        args.insert(args.end(), {"--engine", engine, "--against", "PY", "--json"});
        const RunResult r = solve(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.out) << engine;
        EXPECT_EQ(r.err, "");
    }
    args = position;
    args.insert(args.end(), {"--engine", "name=py cmd=" CRANDOM_BINARY, "--against", "py"});
    const RunResult r = solve(args, dir.path());
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "value of the best response to py");
    EXPECT_EQ(access(dir.file("py.stderr").c_str(), F_OK), 0);
}

// Definitions that do not read or clash, a player that cannot start and one whose play is
// not known are refused before anything is solved.
TEST(Tarnsolve, RefusesOutsidePlayersItCannotUse) {
    TempDir dir;
    writeFile(dir.file("engines"), "# mine\nname=a cmd=a\nname=b cmd=b speed=2\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"--engine", "name=p"}, "tarnsolve: --engine: no cmd= setting\n"},
        {{"--engine", "name=p cmd=p tc=0"},
         "tarnsolve: --engine: not a number of seconds from 0.001 to 86400: tc=0\n"},
        {{"--engine", "name=Random cmd=p"},
         "tarnsolve: --engine: Random is the name of a player of tarn's own\n"},
        {{"--engine", "name=p cmd=p", "--engine", "name=P cmd=q"},
         "tarnsolve: --engine: P is defined twice\n"},
        {{"--engines", "engines"},
         "tarnsolve: --engines engines, line 3: unknown setting: speed=2\n"},
        {{"--engines", "none"},
         "tarnsolve: --engines: cannot read none: No such file or directory\n"},
    };
    for (const auto& c : usage) {
        std::vector<std::string> args = c.first;
        args.insert(args.end(), {"--deck", "1,2", "--against", "p"});
        const RunResult r = solve(args, dir.path());
        EXPECT_EQ(r.status, 2) << c.second;
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.second);
    }
    const std::vector<std::pair<std::string, std::string>> players = {
        {"name=p cmd=/no/such/program",
         "tarnsolve: player p cannot start: No such file or directory\n"},
        {"name=p cmd=" FAKEPLAYER_BINARY " arg=nomix",
         "tarnsolve: p does not answer mix, so its play is not known\n"},
    };
    for (const auto& c : players) {
        const RunResult r =
            solve({"--deck", "1,2", "--engine", c.first, "--against", "p"}, dir.path());
        EXPECT_EQ(r.status, 2) << c.second;
        EXPECT_EQ(r.err, c.second);
        EXPECT_EQ(r.out, "");
    }
}

// A logged run of random against t000 is the run of the Python example against t000: it
// reviews the same under the example's name, and a player that is not replayable is named
// when the review stops.
TEST(Tarnsolve, ReviewsTheGamesOfAnOutsidePlayer) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 4711\n");
    ASSERT_EQ(runTarn({"-c5", "-n3", "random", "t000"}, "", dir.path()).status, 0);
    const RunResult expected = solve({"--review", "tarn.log"}, dir.path());
    ASSERT_EQ(expected.status, 0) << expected.err;
    std::string log = readFile(dir.file("tarn.log"));
    log.replace(log.find("STRATA random"), 13, "STRATA py");
    writeFile(dir.file("py.log"), log);
    const RunResult r = solve({"--review", "py.log", "--engine",
                               "name=py cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py"},
                              dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string renamed = expected.out;
    for (size_t at; (at = renamed.find(": random (A)")) != std::string::npos;)
        renamed.replace(at, 12, ": py (A)");
    EXPECT_EQ(r.out, renamed);
    const RunResult unknown = solve({"--review", "py.log"}, dir.path());
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "tarnsolve: run 1: not checked: no player is named py; the review stops there\n");
    writeFile(dir.file("engines"), "name=py cmd=" FAKEPLAYER_BINARY " arg=unreplayable\n");
    const RunResult unreplayable =
        solve({"--review", "py.log", "--engines", "engines"}, dir.path());
    EXPECT_EQ(unreplayable.status, 1);
    EXPECT_EQ(unreplayable.err,
              "tarnsolve: run 1: not checked: py is not replayable; the review stops there\n");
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
