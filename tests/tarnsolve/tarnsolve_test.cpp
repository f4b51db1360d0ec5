/*
 * Runs the tarnsolve binary as a child process and compares its exit status, standard output and
 * standard error with expected results. The expectations come from hand-worked positions, from
 * other runs of the program, and from a solver and a reference solution called inside the test.
 * The checks expect status 0 for an answer, 2 for a command line or player that is refused, and 1
 * for a position or review that cannot be carried through. Tests that name files or outside
 * players share one temporary directory between their runs, so logs and definitions written by one
 * step are read by the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "exact/dealsolver.h"
#include "exactreference.h"
#include "game/random.h"
#include "players/exactplayer.h"
#include "support.h"

namespace tarn {

namespace {

// The empty string is the program's standard input, so a test that has to type answers calls
// runProgram itself. File names given without a path, such as tarn.log, resolve in dir, so a test
// that uses them must pass its own directory.
RunResult solve(const std::vector<std::string>& args, const std::string& dir = "/tmp") {
    return runProgram(TARNSOLVE_BINARY, args, "", dir);
}

const char* const header = "card  probability        value\n";

}  // namespace

// Positions worked out by hand, as text and as JSON.
TEST(Tarnsolve, AnswersPositions) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The matrix entries are whole games. Card 1 against 2 loses 4 and then 3 ties 3, giving -4; 3
    // against 3 ties, so 4 is carried and 1 loses 9 to 2, giving -9. With p on card 1, -4p - (1 -
    // p) = p - 9(1 - p) gives p = 8/13. The second case lists the hand as 3,1, and the JSON keeps
    // that order.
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
    // The output is compared byte for byte, so column widths, the six decimals and the order of
    // the JSON keys are part of what is tested.
    for (const Case& c : cases) {
        const RunResult r = solve(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, "");
    }
}

TEST(Tarnsolve, RefusesBadCommandLinesWithStatusTwo) {
    // Each pair holds the arguments and the exact message expected before the usage text. Several
    // values sit one step outside their range, which fixes the bounds: 14 cards for a limit of 13,
    // 13 decimals for a limit of 12, and the seed 4294967296 just above 4294967295.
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
        {{"--review", "x", "--hands", "1/1"}, "tarnsolve: --hands goes with --deck\n"},
        {{"--play", "--json"}, "tarnsolve: --json goes with --deck or --review\n"},
        {{"--review", "x", "--against", "t000"},
         "tarnsolve: --against goes with --deck or --play\n"},
        {{"--deck", "1", "--game", "2"}, "tarnsolve: --game goes with --review\n"},
        {{"--deck", "1", "--hints"}, "tarnsolve: --hints goes with --play\n"},
        {{"--deck", "1", "-v"}, "tarnsolve: -v goes with --review\n"},
        {{"--deck", "1", "--objective", "draw"},
         "tarnsolve: --objective takes points or win, not draw\n"},
        {{"--deck", "1", "--lead", "3"}, "tarnsolve: --lead goes with --objective win\n"},
        {{"--deck", "1", "--objective", "win", "--lead", "x"},
         "tarnsolve: --lead takes a whole number of points, not x\n"},
        {{"--deck", "1", "--objective", "win", "--against", "t000"},
         "tarnsolve: --against answers for points: it does not go with --objective win\n"},
        {{"--review", "x", "--seed", "4294967296"},
         "tarnsolve: --seed takes a seed from -2147483648 to 4294967295, not 4294967296\n"},
        {{"--review", "x", "--decimals", "13"}, "tarnsolve: --decimals takes 0 to 12, not 13\n"},
        {{"--deck", "1 ,2 ,"},
         "tarnsolve: --deck takes stakes of at least 1 separated by commas, not 1 ,2 ,\n"},
        {{"--deck"}, "tarnsolve: --deck needs a value\n"},
        {{"--deck", "1", "--frobnicate"}, "tarnsolve: unknown option --frobnicate\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = solve(c.first);
        EXPECT_EQ(r.status, 2) << c.second;
        // The message is what comes before the usage text. If that text were absent, find would
        // return npos and substr would take the whole error, so the next check is what shows that
        // the usage is printed.
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.second);
        EXPECT_NE(r.err.find("usage: tarnsolve"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    // A player whose play is not known is refused with the list of players.
    const RunResult r = solve({"--deck", "1,2", "--against", "human"});
    // The list is recognised by one entry, exactwin followed by a colon, so adding players or
    // rewording the others does not break this check.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("exactwin: "), std::string::npos);
}

// An outside player's mix asked at every state: the best response to the examples, which
// play random's rule, is the one to random, whether the mix is asked once per interleaving or
// at every state (the fake player's values mode).
TEST(Tarnsolve, BestRespondsToAnOutsidePlayer) {
    TempDir dir;
    // The position is kept apart from the player arguments, so the expected run and the outside
    // players' runs get the same stakes and carry.
    const std::vector<std::string> position = {"--deck", "4,7,1,6,2,5,3", "--carry", "2"};
    std::vector<std::string> args = position;
    // JSON is compared because it reads the same whichever player is answered; the heading of the
    // text form carries the player's name.
    args.insert(args.end(), {"--against", "random", "--json"});
    const RunResult expected = solve(args, dir.path());
    ASSERT_EQ(expected.status, 0);
    // The paths are macros that must expand to string literals, since they are joined to the
    // neighbouring literals at compile time.
    const std::vector<std::string> engines = {
        "name=py cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py",
        "name=py cmd=" CRANDOM_BINARY,
        "name=py cmd=" FAKEPLAYER_BINARY " arg=values",
    };
    for (const std::string& engine : engines) {
        args = position;
        // The player is defined as py and asked for as PY, so this also checks that names match
        // whatever their case.
        args.insert(args.end(), {"--engine", engine, "--against", "PY", "--json"});
        const RunResult r = solve(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.out) << engine;
        EXPECT_EQ(r.err, "");
    }
    args = position;
    args.insert(args.end(), {"--engine", "name=py cmd=" CRANDOM_BINARY, "--against", "py"});
    const RunResult r = solve(args, dir.path());
    // The heading ends at the first colon; the number after it is already covered by the JSON
    // comparisons.
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "value of the best response to py");
    // The player's error output is kept in a file named after it in the directory of the run.
    EXPECT_EQ(access(dir.file("py.stderr").c_str(), F_OK), 0);
}

// A person at the board against an outside player: the Python example plays the games tarn's
// random player plays from the same log, the log names it, and its games review again.
TEST(Tarnsolve, PlaysAPersonAgainstAnOutsidePlayer) {
    TempDir dir;
    const std::string engine = "name=py cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py";
    std::string logs[2];
    // The first pass plays tarn's own random and the second the Python example, with the same seed
    // and the same typed input, so their logs can be compared.
    for (int k = 0; k < 2; k++) {
        std::string log = dir.file(k == 0 ? "random.log" : "py.log");
        // The log starts with nothing but the seed, and both runs begin from it. Different seeds
        // could give different games and make the comparison below meaningless.
        writeFile(log, "SEED 12345\n");
        std::vector<std::string> args = {"--play", "-c3", "-l", log, "--against"};
        if (k == 0) args.push_back("random");
        if (k == 1) args.insert(args.end(), {"py", "--engine", engine});
        // The input is two games of three cards: 1, 2, 3, then y for another game, then 3, 2, 1
        // and n to stop. The number of cards typed per game must stay in step with -c3.
        RunResult r = runProgram(TARNSOLVE_BINARY, args, "1\n2\n3\ny\n3\n2\n1\nn\n", dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        logs[k] = readFile(log);
    }
    EXPECT_NE(logs[1].find("\nSTRATA py\nSTRATB human\n"), std::string::npos) << logs[1];
    // The moves and final scores are compared rather than the whole logs, because the logs differ
    // in the player's name.
    EXPECT_EQ(logValues(logs[1], "MOVES"), logValues(logs[0], "MOVES"));
    EXPECT_EQ(logValues(logs[1], "FINAL_SCORE"), logValues(logs[0], "FINAL_SCORE"));
    // The log holds just the name py, so the definition has to be given again for the review. Game
    // 2 exists because the typed input asked for a second game.
    RunResult review =
        solve({"--review", dir.file("py.log"), "--engine", engine, "--game", "2"}, dir.path());
    EXPECT_EQ(review.status, 0) << review.err;
    EXPECT_NE(review.out.find("py (A) against human (B)"), std::string::npos) << review.out;
}

// Definitions that do not read or clash, a player that cannot start and one whose play is
// not known are refused before anything is solved.
TEST(Tarnsolve, RefusesOutsidePlayersItCannotUse) {
    TempDir dir;
    writeFile(dir.file("engines"), "# mine\nname=a cmd=a\nname=b cmd=b speed=2\n");
    // Two cases rest on names being compared without regard to case: Random clashes with tarn's
    // own random, and P with the p defined before it.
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
        // A sound position and opponent are added to each case, so the engine option is what is
        // left to refuse.
        args.insert(args.end(), {"--deck", "1,2", "--against", "p"});
        const RunResult r = solve(args, dir.path());
        EXPECT_EQ(r.status, 2) << c.second;
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.second);
    }
    // These definitions read correctly and fail when the player is started or asked for its mix.
    // The status is still 2, but the error is compared whole: one line, with no usage text after
    // it.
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
    // The run has to succeed before anything else makes sense, since its log is the source of both
    // reviews.
    ASSERT_EQ(runTarn({"-c5", "-n3", "random", "t000"}, "", dir.path()).status, 0);
    const RunResult expected = solve({"--review", "tarn.log"}, dir.path());
    ASSERT_EQ(expected.status, 0) << expected.err;
    std::string log = readFile(dir.file("tarn.log"));
    // 13 is the length of "STRATA random". The text must be present: with npos as the position,
    // replace would throw.
    log.replace(log.find("STRATA random"), 13, "STRATA py");
    writeFile(dir.file("py.log"), log);
    const RunResult r = solve({"--review", "py.log", "--engine",
                               "name=py cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py"},
                              dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string renamed = expected.out;
    // The expected review is the one of random with the player's name changed. 12 is the length of
    // ": random (A)", and the loop ends because the replacement does not contain the text searched
    // for.
    for (size_t at; (at = renamed.find(": random (A)")) != std::string::npos;)
        renamed.replace(at, 12, ": py (A)");
    EXPECT_EQ(r.out, renamed);
    // Without a definition the command line is still valid, so the failure comes from the run
    // being reviewed and gives status 1, not 2.
    const RunResult unknown = solve({"--review", "py.log"}, dir.path());
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "tarnsolve: run 1: no player is named py\n");
    // The same log is reviewed with another program behind the name py, so the refusal depends on
    // what the player says of itself and not on the log.
    writeFile(dir.file("engines"), "name=py cmd=" FAKEPLAYER_BINARY " arg=unreplayable\n");
    const RunResult unreplayable =
        solve({"--review", "py.log", "--engines", "engines"}, dir.path());
    EXPECT_EQ(unreplayable.status, 1);
    EXPECT_EQ(unreplayable.err, "tarnsolve: run 1: py is not replayable\n");
}

// A position beyond a limit is refused with that limit named (status 1).
TEST(Tarnsolve, NamesTheLimitAPositionMeets) {
    const std::string cannot = "tarnsolve: the position cannot be solved: ";
    // The second string is the reason after the common prefix, and an empty one marks a position
    // that must be solved. The win cases lie on both sides of the limit: 100 + 27 = 127 is solved,
    // while 100 + 20 + 8 = 128 is refused because the carry counts too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--deck", "999999,1", "--carry", "1"},
         "the stakes and the carry add up to 1000001, more than the 1000000 points the points "
         "objective takes"},
        {{"--deck", "100,27", "--objective", "win"}, ""},  // at the limit: solved
        {{"--deck", "100,20", "--carry", "8", "--objective", "win"},
         "the stakes and the carry add up to 128, more than the 127 points the win objective takes "
         "(the score difference must fit its state)"},
        {{"--deck", "1,2", "--objective", "win", "--lead", "-128"},
         "a lead of -128 is more than the 127 points the win objective takes"},
        {{"--deck", "100,28", "--against", "exactwin"},
         "exactwin reads the score, and the stakes and the carry must add up to at most 127 "
         "against it, not 128"},
        {{"--deck", "1,2", "--hands", "1,27/2,3", "--against", "match"},
         "match reads card values, and cards must be 1 to 26 against it, not 27"},
    };
    for (const auto& c : cases) {
        const RunResult r = solve(c.first);
        if (c.second.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.second;
        // The command line is well formed here, so the error is the single line with the reason
        // and no usage text.
        EXPECT_EQ(r.err, cannot + c.second + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// --objective win gives the chance of winning, a tie half: (1 + v) / 2 of the value v (the
// chance of winning less that of losing) of the win solver that exactwin plays by, and of the
// independent reference solution, for the value and for each card.
TEST(Tarnsolve, WinObjectiveAgreesWithExactwinAndTheReference) {
    // The deck and both hands must have the same length, because the deck's size is used as the
    // card count for all three.
    struct Case {
        std::vector<int> deck, first, second;
        int carry, lead;
    };
    const std::vector<Case> cases = {
        {{3, 1, 4, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0, 0},
        {{4, 2, 5, 1, 3}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0, -2},
        {{2, 3, 1}, {1, 3, 5}, {2, 4, 6}, 2, 1},
        {{5, 1, 6, 2, 4, 3}, {2, 3, 5, 7, 8, 9}, {1, 4, 5, 6, 8, 10}, 0, 4},
        {{1, 2}, {1, 2}, {1, 2}, 0, 3},  // decided: the lead is more than the stakes left
    };
    // Joins numbers in the form the options take: 3, 1, 4 becomes "3,1,4". The comma is left out
    // while the text is still empty.
    auto list = [](const std::vector<int>& v) {
        std::string text;
        for (int x : v) text += (text.empty() ? "" : ",") + std::to_string(x);
        return text;
    };
    for (const Case& c : cases) {
        DealPosition p;
        p.cards = (int)c.deck.size();
        std::copy(c.deck.begin(), c.deck.end(), p.stakes);
        std::copy(c.first.begin(), c.first.end(), p.first);
        std::copy(c.second.begin(), c.second.end(), p.second);
        p.carry = c.carry;
        p.lead = c.lead;
        const std::vector<std::string> args = {"--deck",      list(c.deck),
                                               "--hands",     list(c.first) + "/" + list(c.second),
                                               "--carry",     std::to_string(c.carry),
                                               "--objective", "win",
                                               "--lead",      std::to_string(c.lead),
                                               "--json"};
        SCOPED_TRACE(args[1] + " " + args[3]);
        const RunResult r = solve(args);
        // The output is parsed next, so a failed run ends the test here instead of reaching
        // std::stod with text that holds no number.
        ASSERT_EQ(r.status, 0) << r.err;
        // 9 is the length of the key with its quotes, colon and space; std::stod then stops at the
        // comma after the number.
        const double shown = std::stod(r.out.substr(r.out.find("\"value\": ") + 9));
        // The reference takes the carry and the lead from the position itself. A value of 0.2
        // would be shown as (1 + 0.2) / 2 = 0.6. The tolerance leaves room for the rounding to six
        // printed decimals, which is at most half of 1e-6.
        EXPECT_NEAR(shown, (1 + referenceDealValue(p, DealObjective::Win)) / 2, 1e-6);
        int stakes[Suitsize];
        std::copy(p.stakes, p.stakes + p.cards, stakes);
        // The call below has no argument for the carry, so it is added to the first stake: 2,3,1
        // with 2 carried becomes 4,3,1. This is done on a copy, which leaves the position's own
        // stakes as they were.
        stakes[0] += p.carry;
        DealStatus status;
        auto table = sharedDeal(DealObjective::Win, p.cards, stakes, p.first, p.second, &status);
        ASSERT_NE(table, nullptr);
        DealTurnSolution own;
        // The lead enters here and not in the table, which is built from the stakes and hands
        // alone. The table pointer has to stay alive through this call, which gets the raw
        // pointer.
        ASSERT_EQ(solveDealTurn(table.get(), p.cards, p.first, p.second, 0, p.lead, &own),
                  DealStatus::Solved);
        EXPECT_NEAR(shown, (1 + own.value) / 2, 1e-6);
        for (int i = 0; i < p.cards; ++i) {
            const std::string key = "\"" + std::to_string(p.first[i]) + "\": ";
            // The strategy comes first in the output and uses the same card keys, so the search
            // starts at card_values; otherwise it would find the card's probability. The quotes in
            // the key keep card 1 from matching card 10.
            const size_t values = r.out.find("\"card_values\"");
            const double card = std::stod(r.out.substr(r.out.find(key, values) + key.size()));
            // The solver's card values are in the order of the first hand, so index i stands for
            // the card p.first[i] in both.
            EXPECT_NEAR(card, (1 + own.firstCardValue[i]) / 2, 1e-6) << p.first[i];
        }
    }
}

}  // namespace tarn
