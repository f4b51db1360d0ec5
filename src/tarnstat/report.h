// tarnstat's report: the run table of each log, the summary of each league's logs, the pair
// summary and the histograms. The two passes over each log and what they add up are here;
// what the tables show is in tables.h, the text form in textreport.h, CSV and JSON in
// datareport.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/table.h"
#include "outside/roster.h"
#include "tarnstat/replay.h"
#include "tarnstat/stats.h"
#include "tarnstat/tables.h"
#include "tarnstat/verify.h"

namespace tarn {

struct StatOptions {
    bool verbose = false;  // each game's final score (text only)
    bool verify = false;
    ReportForm form = ReportForm::Text;
    // Runs of one log kept from the first pass to the second; a log of more runs is read
    // twice instead. The report is the same either way.
    size_t keepRuns = 100000;
    int jobs = 1;   // worker processes of --verify
    Roster roster;  // the outside players of --engine and --engines, for --verify
};

// What the whole command has found so far.
struct StatTotals {
    PairTable pairs;
    ReplayCounts replays;
    int status = 0;           // 0, 1 (a run differs or is cut off), 2 (a log cannot be read)
    long long runRows = 0;    // rows printed in the CSV or JSON form
    bool printedLog = false;  // a log's text has been printed (the next is set apart)
    PlayedPairs played;       // by judging repeated games and by the replay
    std::vector<LeagueSummary> leagues;
    bool ordinaryRuns = false;  // a run outside a league's logs was read
    // The outcomes of --verify worked out before the report (by worker processes), one per
    // log in the order reported; null to replay each run when its row is printed.
    const std::vector<LogVerdicts>* verdicts = nullptr;
    size_t logIndex = 0;  // of the log being reported, into verdicts
};

// A log's first pass done and its second to come: its table fitted to its runs (some kept),
// or its league's summary added to.
struct FileLayout;
struct SurveyedLog {
    std::string name;
    bool read = false;   // the first pass read it to its end
    long long size = 0;  // the bytes it read, the second pass's limit
    std::shared_ptr<FileLayout> layout;
};

// What comes before the first log: the run table's column names (CSV), the opening (JSON).
void startReport(const StatOptions& options, std::FILE* out);

// Reports one log (a seekable stream named name): damaged lines on err, its runs on out (a
// league's log goes into its league's summary); adds to the totals. Returns false, with a
// message on err, on a read error.
bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err);

// The two passes of reportLog apart, so that every log's first pass can be done while
// --verify's workers replay: the first reports damaged lines and adds the log to the totals;
// the second prints its rows (file may be null when readsLogAgain says it is not read again,
// a league's log whose replays are all worked out). Each returns false, with a message on
// err, on a read error.
bool surveyReportLog(std::FILE* file, const char* name, const StatOptions& options,
                     StatTotals& totals, SurveyedLog& log, std::FILE* err);
bool readsLogAgain(const SurveyedLog& log, const StatOptions& options, StatTotals& totals);
bool printReportLog(std::FILE* file, const SurveyedLog& log, const StatOptions& options,
                    StatTotals& totals, std::FILE* out, std::FILE* err);

// What comes after the last log: the leagues, the pairs (and the histograms, left to -v when
// every log is a league's, and the --verify summary of the text form), the pair table (CSV, after
// an empty line), the pairs and the end (JSON).
void finishReport(StatTotals& totals, const StatOptions& options, std::FILE* out);

}  // namespace tarn
