#include "outside/timecontrol.h"

#include <gtest/gtest.h>

namespace tarn {

// Without a time control a move may take the hang limit and no lateness below it counts.
TEST(TimeControl, WithoutOneAMoveHasTheHangLimit) {
    TimeControl none;
    none.hang = 3;
    GameClock clock = startClock(none);
    EXPECT_EQ(moveAllowance(clock), 3);
    EXPECT_TRUE(chargeMove(clock, 2.9));
    EXPECT_EQ(moveAllowance(clock), 3);
    EXPECT_FALSE(chargeMove(clock, 3.1));
}

// A game clock loses each move's time and gains the increment after each move in time; a
// time per move caps every allowance; both together give the smaller.
TEST(TimeControl, TheGameClockRunsDownAndGainsItsIncrement) {
    TimeControl tc;
    tc.clock = true;
    tc.base = 1;
    tc.increment = 0.25;
    GameClock clock = startClock(tc);
    EXPECT_EQ(moveAllowance(clock), 1);
    EXPECT_TRUE(chargeMove(clock, 0.75));
    EXPECT_EQ(moveAllowance(clock), 0.5);
    EXPECT_TRUE(chargeMove(clock, 0.5));
    EXPECT_EQ(moveAllowance(clock), 0.25);
    EXPECT_FALSE(chargeMove(clock, 0.3));

    TimeControl st;
    st.perMove = 0.5;
    clock = startClock(st);
    EXPECT_TRUE(chargeMove(clock, 0.5));
    EXPECT_EQ(moveAllowance(clock), 0.5);
    EXPECT_FALSE(chargeMove(clock, 0.6));

    tc.perMove = 0.5;
    clock = startClock(tc);
    EXPECT_EQ(moveAllowance(clock), 0.5);
    EXPECT_TRUE(chargeMove(clock, 0.5));
    EXPECT_TRUE(chargeMove(clock, 0.5));
    EXPECT_EQ(moveAllowance(clock), 0.5);  // 0.5 on the clock, capped at 0.5 anyway
    EXPECT_TRUE(chargeMove(clock, 0.4));
    EXPECT_EQ(moveAllowance(clock), 0.35);
}

}  // namespace tarn
