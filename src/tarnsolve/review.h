// The review of a tarn log: its games played again from their logged start seeds, as tarn
// played them, each turn set against the exact solution of its deal.
#pragma once

#include <cstdio>
#include <string>

#include "outside/roster.h"

namespace tarn {

// Reviews the games of the log file (all of them, or game number onlyGame of each run when
// it is above 0), its players made by players, and writes the review to out. Returns 0, or 1
// after writing to err why a run could not be reviewed or the file could not be read.
int reviewLog(const std::string& path, long long onlyGame, RosterStrategies& players,
              std::FILE* out, std::FILE* err);

}  // namespace tarn
