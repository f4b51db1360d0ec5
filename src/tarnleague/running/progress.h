// The progress line of a league run on a terminal.
#pragma once

#include <string>

namespace tarn {

struct ProgressFigures {
    long long done = 0;      // games finished, those of earlier runs included
    long long total = -1;    // games of the whole run, -1 when open (a sequential test)
    long long played = 0;    // games played by this run
    double seconds = 0;      // this run's time so far
    std::string leader;      // the player on top of the finished units, empty before one
    double leaderScore = 0;  // its score %
    bool sprt = false;       // a sequential test: its LLR and bounds follow
    double llr = 0, lower = 0, upper = 0;
    bool final = false;  // the run is over: the time it took instead of the time left
};

// "D of T games, R games/s, M:SS left, leader by score NAME P%" (a sequential test: "D games, R
// games/s, LLR x in (a, b), leader ..."); the time left is unknown ("?") before any game,
// and the final line says "M:SS taken" instead.
std::string progressLine(const ProgressFigures& figures);

}  // namespace tarn
