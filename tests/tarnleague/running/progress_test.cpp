// progress: the line of a league run's progress.
#include "tarnleague/running/progress.h"

#include <gtest/gtest.h>

#include "base/statusline.h"

namespace tarn {

TEST(Progress, TheLineSaysGamesRateTimeLeftAndLeader) {
    ProgressFigures f;
    f.done = 3000;
    f.total = 12000;
    f.played = 2000;
    f.seconds = 4;  // 500 games a second, 9000 to go: 18 s
    f.leader = "t000";
    f.leaderScore = 61.26;
    EXPECT_EQ(progressLine(f),
              "3000 of 12000 games, 500 games/s, 0:18 left, leader by score t000 61.3%");
    f.final = true;
    EXPECT_EQ(progressLine(f),
              "3000 of 12000 games, 500 games/s, 0:04 taken, leader by score t000 61.3%");
    ProgressFigures start;
    start.total = 10;
    EXPECT_EQ(progressLine(start), "0 of 10 games, 0 games/s, ? left");
    ProgressFigures sprt;
    sprt.done = sprt.played = 640;
    sprt.seconds = 2;
    sprt.sprt = true;
    sprt.llr = 1.234;
    sprt.lower = -2.944;
    sprt.upper = 2.944;
    EXPECT_EQ(progressLine(sprt), "640 games, 320 games/s, LLR 1.23 in (-2.94, 2.94)");
    EXPECT_EQ(clockText(59.6), "1:00");
    EXPECT_EQ(clockText(3725), "1:02:05");
}

}  // namespace tarn
