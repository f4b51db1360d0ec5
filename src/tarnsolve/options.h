// tarnsolve's command line: what it asks for and with which values.
#pragma once

#include <string>
#include <vector>

#include "outside/roster.h"

namespace tarn {

enum class Mode { None, Position, Review, Play, Help, Version };

struct Options {
    Mode mode = Mode::None;
    int cards = 0;  // 0: not given
    std::vector<int> deck, first, second;
    bool handsGiven = false;
    int carry = 0;
    std::string against, log = "tarn.log", review;
    long long game = 0;
    bool json = false;
    Roster roster;  // the outside players of --engine and --engines
};

// Reads the command line into o; "" or the message of a usage error. For a position the
// card count and both hands are filled in (1..N each when not given), for --play the count.
std::string readOptions(int argc, char** argv, Options& o);

}  // namespace tarn
