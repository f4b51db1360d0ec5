// What the tarnstat tests share: running the program, the text of hand-made logs, and the
// tables and CSV rows of its report taken apart.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

namespace tarnstattest {

inline RunResult runTarnstat(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(TARNSTAT_BINARY, args, "", dir);
}

using TextRows = std::vector<std::vector<std::string>>;

inline const std::vector<bool> runLeft = {false, true,  true,  true,  false, false, false,
                                          false, false, false, false, false, false, true};
inline const std::vector<std::string> runHeader = {
    "run",      "start",  "A",      "B",    "cards",  "games", "distinct moves",
    "distinct", "A wins", "B wins", "ties", "A mean", "B mean"};
inline const std::vector<bool> pairLeft = {true,  true,  false, false, false, false, false, false,
                                           false, false, false, false, false, false, false};
inline const std::vector<std::string> pairHeader = {
    "first",  "second", "cards", "games", "distinct moves", "distinct", "wins", "ties",
    "losses", "win %",  "low",   "high",  "mean diff",      "low",      "high"};
inline const std::string pairIntro =
    "\nPairs by card count, each seen from its first name's side (names in lower case), A-B "
    "and B-A runs together.\nThe columns from distinct on count each distinct game once; a tie "
    "counts as half a win.\n95% intervals over n distinct games: Wilson for the win rate, mean "
    "+- 1.96 s / sqrt(n) for the point difference.\n";

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

inline bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text))
        if (l == line) return true;
    return false;
}

// A game of three turns with the given final score (the moves play no part in statistics).
inline std::string game(int a, int b) {
    return "MOVES  3  1\nMOVES  2  2\nMOVES  1  3\nFINAL_SCORE " + std::to_string(a) + " " +
           std::to_string(b) + "\n";
}

inline std::string runStart(const std::string& time, const std::string& a, const std::string& b) {
    return "START_TIME " + time + "\nSTART_CLOCK 0      0.000\nSTRATA " + a + "\nSTRATB " + b +
           "\n";
}

// A run's row as it stands in a table of that one run (with a notes column when it has one).
inline std::string runRow(const std::vector<std::string>& cells) {
    std::vector<std::string> header = runHeader;
    if (cells.size() > header.size()) header.push_back("notes");
    return lines(table({header, cells}, runLeft))[1];
}

inline const std::string runEnd = "END_TIME Mon Jan  1 10:09:00 2024\nEND_CLOCK 9      0.090\n";

// The replay lines of a text report (those indented under a run of a one-digit number).
inline std::vector<std::string> replayLines(const std::string& out) {
    std::vector<std::string> result;
    for (const std::string& l : lines(out))
        if (l.rfind("     ", 0) == 0) result.push_back(l.substr(5));
    return result;
}

// The fields of a CSV line that holds no quoted field.
inline std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

// One table of the --csv form (0: runs, 1: pairs) as rows of named fields; lines of comment
// ("#", as tarnleague's verdict) before its names are passed over.
using CsvRow = std::map<std::string, std::string>;
inline std::vector<CsvRow> csvTable(const std::string& out, int which) {
    std::vector<std::string> all = lines(out);
    size_t at = 0;
    for (int skip = which; skip > 0; at++)
        if (all[at].empty()) skip--;
    while (at < all.size() && all[at].rfind("#", 0) == 0) at++;
    std::vector<std::string> names = csvCells(all[at]);
    std::vector<CsvRow> rows;
    for (at++; at < all.size() && !all[at].empty(); at++) {
        std::vector<std::string> cells = csvCells(all[at]);
        CsvRow row;
        for (size_t c = 0; c < names.size() && c < cells.size(); c++) row[names[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// The fields of rows that a test looks at, in that order.
inline std::vector<std::string> pick(const CsvRow& row, const std::vector<std::string>& names) {
    std::vector<std::string> picked;
    for (const std::string& name : names) picked.push_back(row.count(name) ? row.at(name) : "?");
    return picked;
}

// A game of three cards: A's cards a1..a3 against B's b1..b3, and the final score.
inline std::string game3(int a1, int b1, int a2, int b2, int a3, int b3, int sa, int sb) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "MOVES %2d %2d\nMOVES %2d %2d\nMOVES %2d %2d\nFINAL_SCORE %3d %3d\n", a1, b1, a2,
                  b2, a3, b3, sa, sb);
    return text;
}

}  // namespace tarnstattest

using namespace tarnstattest;

}  // namespace tarn
