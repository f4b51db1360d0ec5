// The match loop and its stop rules, and the one place that winds a match up: the log's end
// lines, and the message, exit status and exit of each way a match can end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/logwriter.h"
#include "game/strategy.h"
#include "tarn/matchprogress.h"
#include "tarn/options.h"

namespace tarn {

// Writes the message to standard error and ends the program with the status.
[[noreturn]] void fail(const std::string& message, int status);

// The players and the log of a match, and what it was started with.
struct Match {
    RunSettings settings;
    std::unique_ptr<Strategy> a;
    std::unique_ptr<Strategy> b;
    GameLog log;
    std::string logName;
    std::uint32_t startTicks = 0;
    MatchProgress* progress = nullptr;  // the progress line, when it is drawn
};

// Plays games until a stop rule, a player's answer, the end of input, a signal or a failed log
// write ends the match, then winds it up: returns 0 when it is complete; every other ending
// exits (status 1, or by the signal).
int runMatch(Match& m);

}  // namespace tarn
