// tarnstat's report: the run table of each log, the pair summary and the histograms.
#pragma once

#include <cstdio>

#include "stats.h"

struct StatOptions {
    bool verbose = false;  // each game's final score
    bool verify = false;
};

// What the whole command has found so far.
struct StatTotals {
    PairTable pairs;
    int exact = 0, differing = 0, unchecked = 0;
    int status = 0;  // 0, 1 (a run differs), 2 (a log cannot be read)
};

// Reports one log (a seekable stream named name): damaged lines on err, the run table on
// out; adds to the totals. Returns false, with a message on err, on a read error.
bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err);

// The pair summary and the histograms of every pair with at least 20 games.
void printPairs(const PairTable& table, std::FILE* out);
void printHistogram(const PairSummary& pair, std::FILE* out);

// The --verify summary: how many runs replay exactly, differ, or could not be checked.
void printReplaySummary(const StatTotals& totals, std::FILE* out);
