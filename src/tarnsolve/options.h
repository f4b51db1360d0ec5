// tarnsolve's command line: what it asks for and with which values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact/dealsolver.h"
#include "outside/roster.h"

namespace tarn {

enum class Mode { None, Position, Review, Play, Help, Version };

struct Options {
    Mode mode = Mode::None;
    int cards = 0;  // 0: not given
    std::vector<int> deck, first, second;
    bool handsGiven = false;
    int carry = 0;
    DealObjective objective = DealObjective::Points;
    int lead = 0;  // the first side's points less the other's so far (the win objective's)
    std::string against, log = "tarn.log", review;
    long long game = 0;
    bool seedGiven = false;
    std::uint32_t seed = 0;
    int decimals = 3;
    bool json = false, verbose = false, hints = false;
    Roster roster;  // the outside players of --engine and --engines
};

// Reads the command line into o; "" or the message of a usage error. For a position the
// card count and both hands are filled in (1..N each when not given), for --play the count.
std::string readOptions(int argc, char** argv, Options& o);

}  // namespace tarn
