// A unit's log as game records in PGN: the seven tags, the start state and score in a
// comment, the result token from player A's side; a game cut off before its end is none.
#include "tarnleague/plan/pgn.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {

TEST(Pgn, EveryWholeGameOfALogIsOneRecordWithTheSevenTagsAndItsResult) {
    const std::string log =
        "LEAGUE_UNIT 3 0123456789abcdef\n"
        "SEED 104967\nSTART_TIME Thu Dec 24 04:01:28 2026\nSTART_CLOCK 0      0.000\n"
        "STRATA t000\nSTRATB random\nMOVES  4  4\nFINAL_SCORE   3  11\n"
        "END_TIME Thu Dec 24 04:01:28 2026\nEND_CLOCK 0      0.000\nSEED 50745\n"
        "SEED 104967\nSTART_TIME x\nSTART_CLOCK 0 0\nSTRATA random\nSTRATB t000\n"
        "FINAL_SCORE   7   7\nEND_TIME x\nEND_CLOCK 0 0\nSEED 50745\n"
        "SEED 9\nSTART_TIME x\nSTART_CLOCK 0 0\nSTRATA a\"b\nSTRATB c\\d\n"
        "FINAL_SCORE   9   1\nEND_TIME x\nEND_CLOCK 0 0\nSEED 1\n"
        "SEED 5\nSTART_TIME x\nSTRATA t000\nSTRATB random\nMOVES  1  1\n";  // cut off
    auto record = [](const std::string& white, const std::string& black, const std::string& result,
                     const std::string& comment) {
        return "[Event \"tarnleague 0123456789abcdef\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n"
               "[Round \"?\"]\n[White \"" +
               white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n\n{" +
               comment + "} " + result + "\n\n";
    };
    EXPECT_EQ(pgnRecords(log, "tarnleague 0123456789abcdef"),
              record("t000", "random", "0-1", "start state 104967, score 3-11") +
                  record("random", "t000", "1/2-1/2", "start state 104967, score 7-7") +
                  record("a\\\"b", "c\\\\d", "1-0", "start state 9, score 9-1"));
    EXPECT_EQ(pgnRecords("", "e"), "");
}

}  // namespace tarn
