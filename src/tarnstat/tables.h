// What tarnstat's report shows, whatever its form: the run table (a row a run of an ordinary
// log, or a row a seat order of a league's logs) and the pair table, each with its columns
// and the one filler of its rows; the summary of a league's logs that its rows come from; and
// the texts of a run's notes and of a count of replays. textreport and datareport write them.
#pragma once

#include <string>
#include <vector>

#include "base/table.h"
#include "tarnstat/replay.h"
#include "tarnstat/runs.h"
#include "tarnstat/stats.h"

namespace tarn {

// One seat order of a league's games: its A and B names as logged, at one card count.
struct LeagueRow {
    std::string nameA, nameB;
    int cards = 0;
    long long games = 0, winsA = 0, winsB = 0, ties = 0, sumA = 0, sumB = 0;
    GameSet states;  // the distinct start states
    GameSet moves;   // the distinct move sequences
};

// The logs of one league (those whose first line names its key), summarised instead of one
// row per game: a row per seat order, what is wrong with any log, and the replays.
struct LeagueSummary {
    std::string key;
    long long logs = 0, games = 0;
    std::vector<LeagueRow> rows;        // in the order first met
    std::vector<std::string> problems;  // "log: note" or "log game G: replay outcome"
    long long moreProblems = 0;         // beyond the ones kept
    ReplayCounts replays;
};

// ---------------------------------------------------------------- the run table

// The columns of the run table, in the order of every form. The text form shows RunNumber
// to MeanB (a league's rows NameA to MeanB) and the notes after them; CSV and JSON show all.
enum RunColumn {
    RunLog,
    RunNumber,
    StartTime,
    NameA,
    NameB,
    Cards,
    Games,
    DistinctMoves,
    Distinct,
    WinsA,
    WinsB,
    Ties,
    MeanA,
    MeanB,
    RunRepeats,
    RepeatFrom,
    Period,
    Notes,
    Replay,
    RunColumns
};
constexpr int TextRunColumns = MeanB + 1;  // the text's columns end here

// The text's column heads (of RunNumber to MeanB, and "notes"), which of them are aligned
// left, and the columns of CSV and JSON.
extern const char* const runColumnHeads[RunColumns];
extern const bool runColumnLeft[RunColumns];
extern const DataField runColumnFields[RunColumns];

// What one row of the run table shows.
struct RunRow {
    std::string log;  // the log's name, or the league's ("league KEY")
    int number = 0;   // within the log, from 1; 0 for a league's row
    std::string startTime;
    std::string nameA, nameB;  // as logged ("?" when the log has none)
    bool namedA = false, namedB = false;
    int cards = 0;  // 0 when not logged
    long long games = 0, distinct = 0, distinctMoves = 0, winsA = 0, winsB = 0, ties = 0;
    long long sumA = 0, sumB = 0;
    Repeats repeats = Repeats::Unknown;
    long long repeatFrom = 0, period = 0;  // when it repeats
    std::string notes, replay;
};

// The row of a run of log, its replay left to the caller; the row of a league's seat order,
// its notes the league's problems and, with verify, its replay the league's replay counts.
RunRow runRowOf(const char* log, const RunInfo& run);
RunRow leagueRowOf(const LeagueSummary& league, const LeagueRow& row, bool verify);

// The filler of the run table: every cell of a row as the form writes it. The text marks a
// card count or mean that is missing with "-" and a missing name with "?", and leaves the
// cells it does not show (the log, the repeats, the replay) empty; CSV and JSON leave a
// missing value's cell empty.
void runCells(const RunRow& row, ReportForm form, std::string cells[RunColumns]);

// What is wrong with a run: cut off, stopped or abandoned inside a game, games of another
// length; empty when nothing is.
std::string runNotes(const RunInfo& run);

// "league KEY".
std::string leagueName(const LeagueSummary& league);

// "X of N runs replay exactly, D differ[, C cut off], U not checked" (noun: "run", "game"); a
// cut-off count only when there is one.
std::string replayCounts(const ReplayCounts& counts, const char* noun);

// ---------------------------------------------------------------- the pair table

enum PairColumn {
    First,
    Second,
    PairCards,
    PairGames,
    PairDistinctMoves,
    PairDistinct,
    Wins,
    PairTies,
    Losses,
    WinRate,
    WinLow,
    WinHigh,
    MeanDiff,
    DiffLow,
    DiffHigh,
    PairColumns
};
extern const char* const pairColumnHeads[PairColumns];
extern const bool pairColumnLeft[PairColumns];
extern const DataField pairColumnFields[PairColumns];

// The filler of the pair table: a pair's cells as the form writes them. A cell without a
// value (the interval of the mean difference of a single distinct game) is "-" in the text,
// as is every empty one, and empty elsewhere.
void pairCells(const PairSummary& pair, ReportForm form, std::string cells[PairColumns]);

}  // namespace tarn
