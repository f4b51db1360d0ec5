// tarnstat's report: the run table of each log, the pair summary and the histograms, as text
// tables or in the CSV and JSON forms.
#pragma once

#include <cstddef>
#include <cstdio>

#include "replay.h"
#include "stats.h"
#include "table.h"

struct StatOptions {
    bool verbose = false;  // each game's final score (text only)
    bool verify = false;
    ReportForm form = ReportForm::Text;
    // Runs of one log kept from the first pass to the second; a log of more runs is read
    // twice instead. The report is the same either way.
    size_t keepRuns = 100000;
};

// What the whole command has found so far.
struct StatTotals {
    PairTable pairs;
    int exact = 0, differing = 0, unchecked = 0;
    int status = 0;         // 0, 1 (a run differs), 2 (a log cannot be read)
    long long runRows = 0;  // rows printed in the CSV or JSON form
    PlayedPairs played;     // by judging repeated games
};

// What comes before the first log: the run table's column names (CSV), the opening (JSON).
void startReport(const StatOptions& options, std::FILE* out);

// Reports one log (a seekable stream named name): damaged lines on err, its runs on out; adds
// to the totals. Returns false, with a message on err, on a read error.
bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err);

// What comes after the last log: the pairs (and the histograms and the --verify summary of
// the text form), the pair table (CSV, after an empty line), the pairs and the end (JSON).
void finishReport(const StatTotals& totals, const StatOptions& options, std::FILE* out);

// The pair summary and the histograms of every pair with at least 20 distinct games.
void printPairs(const PairTable& table, std::FILE* out);
void printHistogram(const PairSummary& pair, std::FILE* out);

// The --verify summary: how many runs replay exactly, differ, or could not be checked.
void printReplaySummary(const StatTotals& totals, std::FILE* out);
