// tarnstat's report as text: a log's heading and run table (each run's row, its repeat
// warning, with -v each game's final score, with --verify its replay), a league's summary,
// the pair table with its histograms, and the --verify summary.
#pragma once

#include <cstdio>
#include <string>

#include "tarnstat/tables.h"

namespace tarn {

// The text of one log's run table fitted to its runs: the widths of its columns (RunNumber to
// MeanB), of the game numbers and of the scores under -v, and whether any run has notes.
struct TextLayout {
    int widths[RunColumns] = {};
    int gameWidth = 1, scoreWidth = 1;
    bool anyNotes = false;
};

// A layout as wide as the column heads; then widened to each row, and to each final score.
void startTextLayout(TextLayout& layout);
void fitTextRow(TextLayout& layout, const RunRow& row);
void fitTextScores(TextLayout& layout, int scoreA, int scoreB);

// A log's heading ("NAME: no runs" when it has none) and the heads of its table.
void printTextHeading(const std::string& log, long long runs, long long finishedGames,
                      const TextLayout& layout, std::FILE* out);

// A run's row, and under it the warning of a run that falls into a cycle.
void printTextRow(const RunRow& row, const TextLayout& layout, std::FILE* out);

// Under a run's row: one game's final scores (-v), and its replay's outcome (--verify).
void printTextGame(const TextLayout& layout, long long game, int scoreA, int scoreB,
                   std::FILE* out);
void printTextReplay(const TextLayout& layout, const std::string& outcome, std::FILE* out);

// A league's summary: its heading, a row per seat order, its problems and, with verify, its
// replays.
void printLeagueText(const LeagueSummary& league, bool verify, std::FILE* out);

// The pair summary and, with histograms, the histogram of every pair with at least 20
// distinct games (else a line saying that -v shows them, when some pair has one).
void printPairs(const PairTable& table, bool histograms, std::FILE* out);
void printHistogram(const PairSummary& pair, std::FILE* out);

// The --verify summary: how many runs replay exactly, differ, are cut off, or could not be
// checked.
void printReplaySummary(const ReplayCounts& replays, std::FILE* out);

}  // namespace tarn
