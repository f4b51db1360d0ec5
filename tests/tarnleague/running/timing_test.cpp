// What a unit's moves took: the worker's CPU time shared between the sides that are players
// of tarn's own by their wall time, none of it to an outside player's side.
#include "tarnleague/running/timing.h"

#include <gtest/gtest.h>

namespace tarn {

TEST(Timing, TheUnitsCpuGoesToTarnsOwnPlayersByTheirWallTime) {
    struct Case {
        bool own[2];
        double wall[2], cpu[2];
    } cases[] = {
        {{true, true}, {3, 1}, {6, 2}},   // a quarter of the wall time, a quarter of the CPU
        {{true, true}, {0, 0}, {4, 4}},   // no wall time measured: halves
        {{true, false}, {1, 5}, {8, 7}},  // the outside player's CPU is its processes'
        {{false, true}, {5, 1}, {7, 8}},
        {{false, false}, {5, 1}, {7, 7}},  // neither: as the outside players had it
    };
    for (const Case& c : cases) {
        SideCost sides[2];
        for (int k = 0; k < 2; k++) sides[k].wall = c.wall[k], sides[k].cpu = 7;
        shareUnitCpu(sides, c.own, 8);
        for (int k = 0; k < 2; k++) EXPECT_DOUBLE_EQ(sides[k].cpu, c.cpu[k]) << k;
    }
}

}  // namespace tarn
