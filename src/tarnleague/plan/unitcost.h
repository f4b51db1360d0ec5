// What a unit's games cost each of its two players: the moves it answered, their wall time and
// their CPU time (user and system). These are time values, which vary from run to run, so
// they are kept apart from the unit's result, in a file of their own beside it
// (DIR/uNNNNNN.cost), and never enter a figure that must be reproducible.
#pragma once

#include <string>

namespace tarn {

struct SideCost {
    long long moves = 0;
    double wall = 0, cpu = 0;  // seconds
};

struct UnitCost {
    long long unit = 0;
    int first = 0, second = 0;  // the pair's players, as in its result
    SideCost sides[2];          // the first's, then the second's
};

std::string unitCostPath(const std::string& dir, long long unit);

// The cost file's text, one "key numbers" line each.
std::string formatCost(const UnitCost& cost);

// Reads a cost file's text; false for one that is no cost file of this program.
bool parseCost(const std::string& text, UnitCost& cost);

}  // namespace tarn
