// tarnstat --verify: replays a logged run through the engine and the players and compares
// every move, final score and the final seed with the log.
#pragma once

#include <cstdio>
#include <string>

#include "runs.h"

enum class ReplayOutcome { Exact, Differs, Unchecked };

struct ReplayResult {
    ReplayOutcome outcome;
    std::string text;  // "replays exactly", "differs at ...", or why it cannot be checked
};

// Replays a run read by a scanner of the same file: from its starting seed, with the
// logged names and card count, through the engine, comparing every move and final score.
ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run);
