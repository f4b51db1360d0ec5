#include "tarnleague/distance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

namespace {

// The line of the report's distance section that starts with the word, "" if none.
std::string lineOf(const std::string& text, const std::string& word) {
    const size_t section = text.find("Distance from optimal play");
    if (section == std::string::npos) return "";
    std::istringstream in(text.substr(section));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, word.size() + 1, word + " ") == 0) return line;
    return "";
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// With two cards, 1 and 2 each, a best response to random gains 1/2 on either deck (it plays
// the card that ties on the larger stake's turn, see the best-response tests); the stake
// matcher plays 2 on the stake 2 and 1 on the stake 1 and cannot be exploited, nor can exact.
TEST(LeagueDistance, ExploitabilityOfEveryPlayerOverTheLeaguesDeals) {
    TempDir dir;
    const RunResult r = runProgram(TARNLEAGUE_BINARY,
                                   {"-c2", "--games", "40", "--seed", "3", "--out", "d",
                                    "--distance", "all", "random", "match", "t000", "exact"},
                                   "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nDistance from optimal play, over the deals of all 40 start states:\n"
                         "player      games vs exact  mean points  score %  exploitability\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(endsWith(lineOf(r.out, "random"), "  0.50")) << lineOf(r.out, "random");
    EXPECT_TRUE(endsWith(lineOf(r.out, "match"), "  0.00"));
    EXPECT_TRUE(endsWith(lineOf(r.out, "t000"), " (estimate)"));
    EXPECT_EQ(lineOf(r.out, "exact"), "exact                    -            -        -  0.00");
    // Each player met exact over the 40 start states from both seats.
    EXPECT_EQ(lineOf(r.out, "random").substr(0, 26), "random                  80");

    // A sample of the states gives intervals; the report of the directory gives the same.
    const RunResult s =
        runProgram(TARNLEAGUE_BINARY, {"--report", "d", "--distance", "10"}, "", dir.path());
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("over the deals of 10 of the 40 start states (a sample: +- gives a 95% "
                         "interval):\n"),
              std::string::npos);
    EXPECT_TRUE(endsWith(lineOf(s.out, "random"), "  0.50 +- 0.00"));
}

}  // namespace tarn
