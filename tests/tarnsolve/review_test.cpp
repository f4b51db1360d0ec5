// tarnsolve --review: every logged game reviewable (the seed of a new log recovered from its
// start time), the review's text and JSON forms, and what it cannot review.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef TARN_LOGFILE_ZLIB
#include <zlib.h>
#endif

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/table.h"
#include "base/text.h"
#include "game/random.h"
#include "support.h"

namespace tarn {

namespace {

RunResult review(const std::vector<std::string>& args, const std::string& dir,
                 const std::string& zone = "UTC") {
    RunLimits limits;
    limits.zone = zone;
    return runProgram(TARNSOLVE_BINARY, args, "", dir, limits);
}

// The cards of the log's MOVES lines, "a b" each, in order.
std::vector<std::string> loggedMoves(const std::string& log) {
    std::vector<std::string> moves;
    for (const std::string& value : logValues(log, "MOVES")) {
        int a = 0, b = 0;
        std::sscanf(value.c_str(), "%d %d", &a, &b);
        moves.push_back(std::to_string(a) + " " + std::to_string(b));
    }
    return moves;
}

// The cards of the turn rows of the review's text tables, "A B" each, in order.
std::vector<std::string> reviewedMoves(const std::string& text) {
    static const std::regex row(R"(^ *\d+ +[\d+]+ +(\d+) +(\d+)  .*)");
    std::vector<std::string> moves;
    std::smatch m;
    for (const std::string& line : linesOf(text))
        if (std::regex_match(line, m, row)) moves.push_back(m[1].str() + " " + m[2].str());
    return moves;
}

// Reads the JSON review with Python's parser and prints: the largest amount by which a
// game's parts miss its result, or a turn's parts miss what the turn changed; then the cards
// of every turn, "a b" a line.
const char* const jsonCheck = R"(
import json, sys
review = json.load(sys.stdin)
worst = 0.0
for run in review["runs"]:
    for g in run["games"]:
        forfeit = {"A": -1, "B": 1}.get(g.get("forfeit"), 0) * g.get("forfeit_gave_up", 0)
        worst = max(worst, abs(g["result"] - (g["deal_value"] - g["gave_up_a"] + g["gave_up_b"] + g["luck"] + forfeit)))
        if g["finished"] and review["objective"] == "points":
            worst = max(worst, abs(g["result"] - (g["score_a"] - g["score_b"])))
        turns = g["turns"]
        for t, u in enumerate(turns):
            stake = u["stake"] + u["carry"]
            won = stake if u["card_a"] > u["card_b"] else -stake if u["card_a"] < u["card_b"] else 0
            if review["objective"] == "win":
                won = 0
            after = turns[t + 1]["value"] if t + 1 < len(turns) else g["rest"]
            worst = max(worst, abs(won + after - u["value"] - (-u["gave_up_a"] + u["gave_up_b"] + u["luck"])))
print(worst)
for run in review["runs"]:
    for g in run["games"]:
        for u in g["turns"]:
            print(u["card_a"], u["card_b"])
)";

// The JSON review checked by jsonCheck: the largest miss, and the cards of its turns.
std::pair<double, std::vector<std::string>> checkJson(const std::string& json,
                                                      const std::string& dir) {
    RunResult r = runProgram("/usr/bin/env", {"python3", "-c", jsonCheck}, json, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = linesOf(r.out);
    if (lines.empty()) return {1, {}};
    return {std::stod(lines[0]), std::vector<std::string>(lines.begin() + 1, lines.end())};
}

// The text as a regular expression that matches it alone.
std::string literally(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([()+.])"), R"(\$&)");
}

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

// What the parts of a review may miss by, printed with twelve decimals.
constexpr double JsonPartsTolerance = 1e-9;

// Each game of a log as the review should give it, a line a game: "S KIND T A B" for a game
// side S forfeited at turn T+1, "- - T A B" for one played out, A and B its final score.
std::vector<std::string> loggedGames(const std::string& log) {
    std::vector<std::string> games;
    std::string forfeit = "- -";
    int turns = 0;
    for (const std::string& line : linesOf(log)) {
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty()) continue;
        if (words[0] == "MOVES") ++turns;
        if (words[0] == "FORFEIT") forfeit = words.at(1) + " " + words.at(2);
        if (words[0] != "FINAL_SCORE") continue;
        games.push_back(forfeit + " " + std::to_string(turns) + " " + words.at(1) + " " +
                        words.at(2));
        forfeit = "- -";
        turns = 0;
    }
    return games;
}

// The games of a JSON review in loggedGames' form, each of them finished.
const char* const jsonGames = R"(
import json, sys
for run in json.load(sys.stdin)["runs"]:
    for g in run["games"]:
        shown = [g.get("forfeit", "-"), g.get("forfeit_kind", "-"), g["turns_logged"], g["score_a"], g["score_b"]]
        print(*shown + ([] if g["finished"] else ["unfinished"]))
)";

}  // namespace

// A new log's first run was seeded from the clock: a game played by tarn at the board (as
// `make play` plays it, and one abandoned later), and by tarnsolve --play (one finished, one
// abandoned in its first game, whose card count the log does not hold), reviewed from the
// seed recovered from their start times, in text and JSON.
TEST(Review, ReviewsTheGameJustPlayedFromTheSeedOfItsStartTime) {
    std::string ascending;
    for (int card = 1; card <= 13; card++) ascending += std::to_string(card) + "\n";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string input;
        std::string players;               // as the run's heading names them, with the card count
        std::string unfinished;            // the review's line for an unfinished game
        std::vector<std::string> options;  // of the review
    };
    const std::vector<Case> cases = {
        {TARN_BINARY, {}, ascending + "n\n", "t000 (A) against human (B), 13 cards", "", {}},
        {TARN_BINARY,
         {"-c6", "human", "t010"},
         "6\n5\n4\n3\n2\n1\ny\n1\n2\n",
         "human (A) against t010 (B), 6 cards",
         "unfinished: the log ends after turn 2 of 6",
         {}},
        // Abandoned in its first game: every card count the moves allow is tried.
        {TARN_BINARY,
         {"-c7", "t010", "human"},
         "7\n6\n5\n",
         "t010 (A) against human (B), 7 cards",
         "unfinished: the log ends after turn 3 of 7",
         {}},
        {TARNSOLVE_BINARY,
         {"--play", "-c5"},
         "5\n4\n3\n2\n1\nn\n",
         "exact (A) against human (B), 5 cards",
         "",
         {}},
        // Against exact the count is given: each count tried would be a deal solved per seed.
        {TARNSOLVE_BINARY,
         {"--play", "-c6"},
         "1\n2\n",
         "exact (A) against human (B), 6 cards",
         "unfinished: the log ends after turn 2 of 6",
         {"-c6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        TempDir dir;
        ASSERT_LE(runProgram(c.program, c.args, c.input, dir.path()).status, 1);
        const std::string log = readFile(dir.file("tarn.log"));
        ASSERT_EQ(log.find("SEED"), log.rfind("SEED")) << "one SEED line, at the end";

        std::vector<std::string> args = {"--review", "tarn.log"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = review(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::smatch m;
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_FALSE(lines.empty());
        ASSERT_TRUE(std::regex_match(lines[0], m,
                                     std::regex("run 1: " + literally(c.players) +
                                                ", seed (\\d+), recovered from the start time")))
            << lines[0];
        EXPECT_EQ(reviewedMoves(r.out), loggedMoves(log)) << r.out;
        for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
        EXPECT_EQ(r.out.find(c.unfinished) != std::string::npos, true) << r.out;
        // tarnstat's replay recovers the same seed (of a run with a finished game).
        const RunResult verified = runProgram(TARNSTAT_BINARY, {"--verify"}, "", dir.path());
        if (log.find("FINAL_SCORE") != std::string::npos) {
            EXPECT_NE(verified.out.find("; seed " + m[1].str() + ", recovered from the start time"),
                      std::string::npos)
                << verified.out;
        }

        args.push_back("--json");
        const RunResult json = review(args, dir.path());
        EXPECT_EQ(json.status, 0) << json.err;
        const auto checked = checkJson(json.out, dir.path());
        EXPECT_LT(checked.first, JsonPartsTolerance);
        EXPECT_EQ(checked.second, loggedMoves(log));
    }
}

// Games of every kind of player, both objectives: in every game the parts add up to its
// result and on every turn to what the turn changed.
TEST(Review, PartsAddUpInEveryGameAndTurnOfTheJson) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 4242\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-n3", "-c7", "t000", "random"},
          {"-n2", "-c8", "match", "t101"},
          {"-n2", "-c5", "random", "matchp1"}})
        ASSERT_EQ(runTarn(args, "", dir.path()).status, 0);
    ASSERT_LE(
        runProgram(TARNSOLVE_BINARY, {"--play", "-c6"}, "6\n1\n5\n2\n4\n3\ny\n3\n", dir.path())
            .status,
        1);
    const std::vector<std::string> moves = loggedMoves(readFile(dir.file("tarn.log")));
    for (const char* objective : {"points", "win"}) {
        SCOPED_TRACE(objective);
        const RunResult r =
            review({"--review", "tarn.log", "--json", "--objective", objective}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const auto checked = checkJson(r.out, dir.path());
        EXPECT_LT(checked.first, JsonPartsTolerance);
        EXPECT_EQ(checked.second, moves);
    }
}

// Logs whose first run is one tarn played from a known seed, its SEED line taken away and its
// START_TIME written as the text of that second in some zone. Read in another zone, the
// heading is too long for 100 columns and gives the seed a line of its own.
TEST(Review, ReadsTheStartTimeInTheReadersZoneFirstThenInAnyZone) {
    const long long seed = 1798744255;
    const std::string run = "run 1: t000 (A) against random (B), 5 cards,";
    const std::string recovered = "seed 1798744255, recovered from the start time";
    const std::string heading = run + " " + recovered;
    const std::string wrapped = run + "\n  " + recovered;
    struct Case {
        int offset;        // of the zone the text is written in, seconds east of UTC
        std::string zone;  // the reader's
        std::string said;
    };
    const std::vector<Case> cases = {
        {0, "UTC", heading},
        {5 * 3600 + 2700, "NPT-5:45", heading},
        {5 * 3600 + 2700, "UTC", wrapped + " read as UTC+05:45"},
        {-3 * 3600 - 1800, "CET-1CEST,M3.5.0,M10.5.0/3", wrapped + " read as UTC-03:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said + " in " + c.zone);
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED " + std::to_string(seed) + "\n");
        ASSERT_EQ(runTarn({"-n2", "-c5", "t000", "random"}, "", dir.path()).status, 0);
        writeFile(dir.file("tarn.log"),
                  asNewLog(readFile(dir.file("tarn.log")), startTimeText(seed, c.offset)));
        const RunResult r = review({"--review", "tarn.log", "--game", "2"}, dir.path(), c.zone);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, c.said.size() + 1), c.said + "\n");
        EXPECT_NE(r.out.find("\ngame 2: "), std::string::npos);
        EXPECT_EQ(r.out.find("\ngame 1: "), std::string::npos);
    }
}

// At 13 cards every line of the text fits in 100 columns, -v's whole mixes too: a turn whose
// mixes do not fit on one line gives B's a line of its own under A's, and a mix too long for
// its line goes on under its first card. Every card a mix plays is there, with its
// probability as the JSON form has it, rounded.
TEST(Review, TheTextFitsInOneHundredColumnsAtThirteenCards) {
    const long long seed = 1798744255;
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED " + std::to_string(seed) + "\n");
    ASSERT_EQ(runTarn({"-n3", "-c13", "t000", "t010"}, "", dir.path()).status, 0);
    writeFile(dir.file("tarn.log"),
              asNewLog(readFile(dir.file("tarn.log")), startTimeText(seed, 5 * 3600 + 2700)));
    const RunResult r = review({"--review", "tarn.log", "-v"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;

    // The mixes of the text, a turn's lines joined, and those of the JSON in the same layout.
    std::vector<std::string> shown, expected;
    const std::regex turnLine(R"(^turn \d+ mixes: (.*))"), continued(R"(^ {14,}(\S.*))");
    std::smatch m;
    size_t wrappedTurns = 0;
    for (const std::string& line : lines) {
        if (std::regex_match(line, m, turnLine)) {
            shown.push_back(m[1].str());
        } else if (!shown.empty() && std::regex_match(line, m, continued)) {
            shown.back() += " " + m[1].str();
            ++wrappedTurns;
        }
    }
    const RunResult json = review({"--review", "tarn.log", "--json"}, dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const std::regex mixes(R"re("mix_a": \{([^}]*)\}, "mix_b": \{([^}]*)\})re");
    const std::regex entry(R"re("(\d+)": ([0-9.]+))re");
    auto asText = [&entry](const std::string& mix) {
        std::string text;
        for (std::sregex_iterator e(mix.begin(), mix.end(), entry), end; e != end; ++e)
            text += " " + (*e)[1].str() + ":" + fixed(std::stod((*e)[2].str()), 3);
        return text;
    };
    for (std::sregex_iterator t(json.out.begin(), json.out.end(), mixes), end; t != end; ++t)
        expected.push_back("A" + asText((*t)[1].str()) + "; B" + asText((*t)[2].str()));
    EXPECT_EQ(shown.size(), (size_t)3 * 13);
    EXPECT_EQ(shown, expected);
    EXPECT_GT(wrappedTurns, 0u) << "no turn whose mixes take two lines";
}

// Two people who tie every turn score nothing whatever the deal; without a final SEED line
// every seed fits: none is taken, unless the person gives it.
TEST(Review, ReportsTwoSeedsThatFitAndTakesTheOneGiven) {
    TempDir dir;
    writeFile(dir.file("tarn.log"),
              "START_TIME " + startTimeText(1798744255, 0) +
                  "\nSTART_CLOCK 0      0.000\nSTRATA human\nSTRATB human\nMOVES  1  1\n"
                  "MOVES  2  2\nMOVES  3  3\nFINAL_SCORE   0   0\n");
    RunResult r = review({"--review", "tarn.log"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tarnsolve: run 1: no SEED line before it, and seeds 1798744255 and 1798744254 "
              "around its start time both replay it (no draw of a computer player tells them "
              "apart): give the right one with --seed S\n");
    r = review({"--review", "tarn.log", "--seed", "1798744254"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesOf(r.out).at(0),
              "run 1: human (A) against human (B), 3 cards, seed 1798744254, as given");
}

TEST(Review, SaysWhatItCannotReviewWithStatusOne) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n2", "-c4", "t000", "random"}, "", dir.path()).status, 0);
    const std::string log = readFile(dir.file("tarn.log"));
    std::string edited = log;
    edited.replace(edited.find("MOVES ", edited.find("FINAL_SCORE")), 11, "MOVES  9  9");
    writeFile(dir.file("edited.log"), edited);
    std::string renamed = log;
    renamed.replace(renamed.find("STRATA t000"), 11, "STRATA t999");
    writeFile(dir.file("renamed.log"), renamed);
    struct Case {
        std::vector<std::string> args;
        std::string err;
        bool reviewsGame1;
    };
    const std::vector<Case> cases = {
        {{"--review", "tarn.log", "--game", "3"},
         "tarnsolve: run 1: no game 3: the log holds 2 games\n",
         false},
        {{"--review", "edited.log"},
         "tarnsolve: run 1: differs at game 2 turn 1: logged 9 9, replayed ",
         true},
        {{"--review", "renamed.log"}, "tarnsolve: run 1: no player is named t999\n", false},
        {{"--review", "missing.log"},
         "tarnsolve: cannot read missing.log: No such file or directory\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult r = review(c.args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.out.find("\ngame 1: ") != std::string::npos, c.reviewsGame1) << r.out;
    }

    // A game whose replay leaves the log after its first turn is reviewed that far, and says
    // where its review stopped: the log itself goes on.
    std::string inGame = log;
    const size_t second = inGame.find("MOVES ", inGame.find("MOVES ") + 1);
    const std::string swapped = "MOVES " + inGame.substr(second + 9, 2) + " " +
                                inGame.substr(second + 6, 2);  // B's card first, then A's
    inGame.replace(second, 11, swapped);
    ASSERT_NE(inGame, log) << "the two cards of the second turn are equal";
    writeFile(dir.file("ingame.log"), inGame);
    const RunResult r = review({"--review", "ingame.log"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("tarnsolve: run 1: differs at game 1 turn 2: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("\nunfinished: its review stops after turn 1 of 4, where the replay "
                         "leaves the log\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("the log ends"), std::string::npos) << r.out;
}

// Two people's logged game on the stakes 1, 2, 3 (both hold 1, 2, 3). Both play 1 first in
// the equilibrium; B's 3 there wins 1 (A gets -1) but leaves A 2, 3 against 1, 2 with stakes 2
// and 3, worth 5 to A: B gives up 4, which is the whole of A's result of 4, and no luck, as
// both mixes are pure. Then A's 2 is its best card (worth 5 whatever B plays) and the last
// turn is forced.
TEST(Review, ReviewsAGameWorkedOutByHand) {
    TempDir dir;
    const std::string log =
        "SEED " + std::to_string(seedForStakesInOrder()) +
        "\nSTART_TIME Thu Dec 24 03:58:43 2026\nSTART_CLOCK 0      0.000\nSTRATA human\n"
        "STRATB Human\nMOVES  1  3\nMOVES  2  1\nMOVES  3  2\nFINAL_SCORE   5   1\n"
        "END_TIME Thu Dec 24 03:58:43 2026\nEND_CLOCK 0      0.000\nSEED 1\n";
    writeFile(dir.file("tarn.log"), log);
    const RunResult r = review({"--review", "tarn.log"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_EQ(lines[0], "run 1: human (A) against Human (B), 3 cards, seed " +
                            std::to_string(seedForStakesInOrder()));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "game 1: the deal is worth 0.000 points to A with best play on both sides");
    EXPECT_EQ(wordsOf(lines[3]),
              (std::vector<std::string>{"turn", "stake", "A", "B", "A's", "best", "B's", "best",
                                        "A", "gave", "up", "B", "gave", "up", "luck"}));
    EXPECT_EQ(wordsOf(lines[4]),
              (std::vector<std::string>{"1", "1", "1", "3", "1", "1", "0.000", "4.000", "0.000"}));
    std::vector<std::string> second = wordsOf(lines[5]);  // B's best is any mix that keeps 3 down
    ASSERT_GE(second.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 5),
              (std::vector<std::string>{"2", "2", "2", "1", "2"}));
    EXPECT_EQ(std::vector<std::string>(second.end() - 3, second.end()),
              (std::vector<std::string>{"0.000", "0.000", "0.000"}));
    EXPECT_EQ(wordsOf(lines[6]),
              (std::vector<std::string>{"3", "3", "3", "2", "3", "2", "0.000", "0.000", "0.000"}));
    EXPECT_EQ(lines[7], "A 5, B 1: A's result 4");
    EXPECT_EQ(lines[8], "  = deal 0.000 - A gave up 0.000 + B gave up 4.000 + luck 0.000");
}

// A person's games against exact are logged as tarn logs them, and review as any tarn log:
// exact plays its equilibrium, so it gives up nothing.
TEST(Review, ReviewsThePersonsGamesAgainstExact) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    const RunResult r =
        runProgram(TARNSOLVE_BINARY, {"--play", "-c3"}, "1\n2\n3\ny\n3\n2\n1\nn\n", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "TARN 0.7 95/12/05\nLog file is tarn.log\n");
    const std::string log = readFile(dir.file("tarn.log"));
    EXPECT_NE(log.find("\nSTRATA exact\nSTRATB human\nMOVES  "), std::string::npos) << log;
    EXPECT_EQ(loggedMoves(log).size(), 6u);
    const RunResult reviewed = review({"--review", "tarn.log"}, dir.path());
    EXPECT_EQ(reviewed.status, 0) << reviewed.err;
    size_t games = 0;
    for (const std::string& line : linesOf(reviewed.out))
        if (line.rfind("  = deal 0.000 - A gave up 0.000 + B gave up ", 0) == 0) ++games;
    EXPECT_EQ(games, 2u) << reviewed.out;
}

// A log is read as tarnstat reads it: only a regular file (never waiting on a FIFO or reading
// a device without end), and a gzip log as the plain one it holds, a league's unit logs too.
TEST(Review, ReadsRegularFilesPlainOrCompressedAndNothingElse) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n2", "-c5", "t000", "random"}, "", dir.path()).status, 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    RunLimits patience;
    patience.alarmSeconds = 20;  // a read that waited would be ended here, status 142
    for (const std::string& name :
         {dir.file("fifo"), std::string("/dev/zero"), std::string("/dev/urandom"), dir.path()}) {
        const RunResult r =
            runProgram(TARNSOLVE_BINARY, {"--review", name}, "", dir.path(), patience);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "tarnsolve: cannot read " + name + ": not a regular file\n");
        EXPECT_EQ(r.out, "");
    }
#ifdef TARN_LOGFILE_ZLIB
    const std::string plain = readFile(dir.file("tarn.log"));
    gzFile out = gzopen(dir.file("packed").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, plain.data(), (unsigned)plain.size()), (int)plain.size());
    gzclose(out);
    const RunResult expected = review({"--review", "tarn.log"}, dir.path());
    const RunResult packed = review({"--review", "packed"}, dir.path());
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, expected.out);
    ASSERT_EQ(runProgram(TARNLEAGUE_BINARY,
                         {"--games", "4", "-c4", "--logs", "gzip", "--out", "L", "random", "t000"},
                         "", dir.path())
                  .status,
              0);
    const RunResult league = review({"--review", "L/u000000.log.gz", "--json"}, dir.path());
    EXPECT_EQ(league.status, 0) << league.err;
    EXPECT_LT(checkJson(league.out, dir.path()).first, JsonPartsTolerance);
    EXPECT_NE(league.out.find("\"seed_from\": \"log\""), std::string::npos);
#endif
}

// A league's unit logs where an outside player forfeits games in one way each (at the first
// turn, with no MOVES, and later): the review says which side forfeited at which turn and
// how, reviews the turns before it, and gives the log's final score and result, the forfeit
// the last part of it (text, and JSON under both objectives), and never an unfinished game.
TEST(Review, ReviewsAForfeitedGameUpToTheForfeitWithTheLogsResult) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"first", "illegal@1"}, {"gone", "exit@3"}, {"sulky", "error@2"}, {"noisy", "garbage@2"}};
    std::vector<std::string> args = {"--gauntlet", "--games", "4",     "-c4", "--seed",
                                     "3",          "-j2",     "--out", "f",   "random"},
                             engines;
    for (const auto& k : kinds) {
        args.push_back(k.first);
        engines.insert(
            engines.end(),
            {"--engine", "name=" + k.first + " cmd=" FAKEPLAYER_BINARY " arg=" + k.second});
    }
    args.insert(args.end(), engines.begin(), engines.end());
    ASSERT_EQ(runProgram(TARNLEAGUE_BINARY, args, "", dir.path()).status, 0);
    std::string forfeitsSeen;
    for (int unit = 0; unit < 4; ++unit) {
        const std::string log = format("f/u%06d.log", unit);
        SCOPED_TRACE(log);
        const std::vector<std::string> games = loggedGames(readFile(dir.file(log)));
        std::vector<std::string> headings, results;
        for (const std::string& game : games) {
            const std::vector<std::string> g = wordsOf(game);
            if (g[0] != "-")
                headings.push_back("forfeited by " + g[0] + " at turn " +
                                   std::to_string(std::stoi(g[2]) + 1) + " of 4: " + g[1]);
            forfeitsSeen += " " + g[1];
            results.push_back(std::to_string(std::stoi(g[3]) - std::stoi(g[4])));
        }
        std::vector<std::string> reviewArgs = {"--review", log};
        reviewArgs.insert(reviewArgs.end(), engines.begin(), engines.end());
        const RunResult text = review(reviewArgs, dir.path());
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.err, "");
        EXPECT_EQ(text.out.find("unfinished"), std::string::npos) << text.out;
        std::vector<std::string> headingsShown, resultsShown;
        static const std::regex result(R"(.*: A's result (-?\d+))");
        std::smatch m;
        for (const std::string& line : linesOf(text.out)) {
            if (line.rfind("forfeited by ", 0) == 0) headingsShown.push_back(line);
            if (std::regex_match(line, m, result)) resultsShown.push_back(m[1].str());
        }
        EXPECT_EQ(headingsShown, headings) << text.out;
        EXPECT_EQ(resultsShown, results) << text.out;
        for (const char* objective : {"points", "win"}) {
            std::vector<std::string> jsonArgs = reviewArgs;
            jsonArgs.insert(jsonArgs.end(), {"--json", "--objective", objective});
            const RunResult json = review(jsonArgs, dir.path());
            EXPECT_EQ(json.status, 0) << json.err;
            EXPECT_LT(checkJson(json.out, dir.path()).first, JsonPartsTolerance) << objective;
            const RunResult shown =
                runProgram("/usr/bin/env", {"python3", "-c", jsonGames}, json.out, dir.path());
            std::vector<std::string> gamesShown;
            for (const std::string& line : linesOf(shown.out)) gamesShown.push_back(line);
            EXPECT_EQ(gamesShown, games) << objective << "\n" << json.out;
        }
    }
    for (const char* kind : {"illegal", "exit", "error", "garbage"})
        EXPECT_NE(forfeitsSeen.find(kind), std::string::npos) << kind << ":" << forfeitsSeen;
}

}  // namespace tarn
