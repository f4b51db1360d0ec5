// tarnstat's report in the CSV and JSON forms: the run table's rows (a run of an ordinary log,
// a league's seat order), then the pair table's. CSV: the run table's header line, its rows,
// an empty line, the pair table's header line and rows. JSON: one object, {"runs": [...],
// "pairs": [...]}, a row's object on a line of its own.
#pragma once

#include <cstdio>

#include "base/table.h"
#include "tarnstat/stats.h"
#include "tarnstat/tables.h"

namespace tarn {

// What comes before the first row: the run table's header line (CSV), the opening (JSON).
void startDataReport(ReportForm form, std::FILE* out);

// One row of the run table; index counts the rows written before it.
void printDataRow(const RunRow& row, ReportForm form, long long index, std::FILE* out);

// What comes after the last run row (of runRows): the pair table and the end.
void finishDataReport(const PairTable& pairs, long long runRows, ReportForm form, std::FILE* out);

}  // namespace tarn
