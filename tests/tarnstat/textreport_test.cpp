// tarnstat's report as text: the histogram of a pair's point differences.
#include "tarnstat/textreport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tarnstat/stats.h"

namespace tarn {

TEST(Statistics, HistogramBucketsAndBars) {
    // Largest difference 13: steps of 1 would need 13 buckets a side, steps of 2 need 7.
    // Bars scale the largest bucket (12) to 60 marks, so 4 games make 20.
    PairSummary pair;
    pair.first = "t000";
    pair.second = "random";
    pair.cards = 13;
    pair.games = 20;
    for (int i = 0; i < 12; i++) addDifference(pair.differences, 13);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, -3);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, 0);
    std::FILE* out = std::tmpfile();
    printHistogram(pair, out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += (char)c;
    std::fclose(out);
    std::string bar20(20, '#'), bar60(60, '#');
    EXPECT_EQ(text,
              "\nPoint difference, t000 minus random, 13 cards, 20 distinct games (60 marks for "
              "the largest bucket):\n"
              "-4..-3   4  " +
                  bar20 +
                  "\n"
                  "-2..-1   0\n"
                  "     0   4  " +
                  bar20 +
                  "\n"
                  "  1..2   0\n  3..4   0\n  5..6   0\n  7..8   0\n 9..10   0\n11..12   0\n"
                  "13..14  12  " +
                  bar60 + "\n");
}

}  // namespace tarn
