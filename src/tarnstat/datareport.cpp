/*
 * Streams the run table and then the pair table to out, in CSV or JSON. The calls must come in
 * order: startDataReport once, printDataRow for each run row, finishDataReport last. No state is
 * kept between them, so the caller supplies each row's index and the final row count.
 */
#include "tarnstat/datareport.h"

#include <string>

namespace tarn {

// One row: a CSV line, or a JSON object on its own line after those before it.
static void printRow(const DataField* fields, const std::string* cells, int count, ReportForm form,
                     long long index, std::FILE* out) {
    if (form == ReportForm::Csv) {
        putText(csvRow(cells, count), out);
    } else {
        // Every form but Csv lands here, so Text must not be passed in.
        std::fputs(jsonRowSeparator(index), out);
        putText(jsonObject(fields, cells, count), out);
    }
}

void startDataReport(ReportForm form, std::FILE* out) {
    if (form == ReportForm::Csv) std::fputs(csvHeader(runColumnFields, RunColumns).c_str(), out);
    if (form == ReportForm::Json) std::fputs("{\n  \"runs\": [", out);
}

void printDataRow(const RunRow& row, ReportForm form, long long index, std::FILE* out) {
    std::string cells[RunColumns];
    runCells(row, form, cells);
    printRow(runColumnFields, cells, RunColumns, form, index, out);
}

void finishDataReport(const PairTable& pairs, long long runRows, ReportForm form, std::FILE* out) {
    bool json = form == ReportForm::Json;
    if (json)
        std::fprintf(out, "%s,\n  \"pairs\": [", jsonRowsEnd(runRows));
    else
        std::fprintf(out, "\n%s", csvHeader(pairColumnFields, PairColumns).c_str());
    // The index starts again at 0 because the pairs form a JSON array of their own.
    for (size_t i = 0; i < pairs.pairs.size(); i++) {
        std::string cells[PairColumns];
        pairCells(pairs.pairs[i], form, cells);
        printRow(pairColumnFields, cells, PairColumns, form, (long long)i, out);
    }
    // An empty pair table still gets here with a count of 0, which closes its array and the outer
    // object.
    if (json) std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)pairs.pairs.size()));
}

}  // namespace tarn
