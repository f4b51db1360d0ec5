// The review of a tarn log: its games played again from their logged start seeds, as tarn
// played them, each turn set against the exact solution of its deal.
#pragma once

#include <cstdio>
#include <string>

namespace tarn {

// Reviews the games of the log file (all of them, or game number onlyGame of each run when
// it is above 0) and writes the review to out. Returns 0, or 1 after writing to err why a
// run could not be reviewed or the file could not be read.
int reviewLog(const std::string& path, long long onlyGame, std::FILE* out, std::FILE* err);

}  // namespace tarn
