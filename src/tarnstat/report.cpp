#include "report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base.h"
#include "replay.h"
#include "runs.h"
#include "table.h"
#include "text.h"

enum RunColumn {
    RunNumber,
    StartTime,
    NameA,
    NameB,
    Cards,
    Games,
    Distinct,
    WinsA,
    WinsB,
    Ties,
    MeanA,
    MeanB,
    RunColumns
};
static const char* const runHeaders[RunColumns] = {"run",    "start", "A",        "B",
                                                   "cards",  "games", "distinct", "A wins",
                                                   "B wins", "ties",  "A mean",   "B mean"};
static const bool runLeft[RunColumns] = {false, true, true, true};

static std::string mean(long long sum, long long count) {
    return count > 0 ? fixed((double)sum / (double)count, 2) : "-";
}

static void runCells(const RunInfo& run, std::string cells[RunColumns]) {
    cells[RunNumber] = format("%d", run.number);
    cells[StartTime] = run.startTime;
    cells[NameA] = run.nameA;
    cells[NameB] = run.nameB;
    cells[Cards] = run.cards > 0 ? format("%d", run.cards) : "-";
    cells[Games] = format("%lld", run.games);
    cells[Distinct] = format("%lld", run.distinct);
    cells[WinsA] = format("%lld", run.winsA);
    cells[WinsB] = format("%lld", run.winsB);
    cells[Ties] = format("%lld", run.ties);
    cells[MeanA] = mean(run.sumA, run.games);
    cells[MeanB] = mean(run.sumB, run.games);
}

static std::string runNotes(const RunInfo& run) {
    std::string notes;
    if (!run.ended)
        notes = "incomplete (no END lines)";
    else if (run.movesInGame > 0)
        notes = format("abandoned in game %lld", run.games + 1);
    if (run.unevenGames > 0)
        notes += (notes.empty() ? "" : "; ") + format("%lld %s of another length", run.unevenGames,
                                                      run.unevenGames == 1 ? "game" : "games");
    return notes;
}

// The warning under the row of a run that falls into a cycle.
static std::string repeatWarning(const RunInfo& run) {
    return format(
        "warning: game %lld starts where game %lld did: from there on the run repeats "
        "a cycle of %s",
        run.repeatFrom, run.repeatFrom - run.period, counted(run.period, "game").c_str());
}

// The run table of one file, fitted to its runs in the first pass, which keeps the runs
// themselves while they are few enough (else the second pass reads them again).
struct FileLayout {
    int widths[RunColumns];
    int gameWidth = 1, scoreWidth = 1;
    bool anyNotes = false;
    long long runs = 0, games = 0;
    size_t keepAtMost = 0;
    bool keptAll = true;
    std::vector<RunInfo> kept;
};

static void fitRun(FileLayout& layout, const RunInfo& run) {
    std::string cells[RunColumns];
    runCells(run, cells);
    for (int c = 0; c < RunColumns; c++)
        layout.widths[c] = std::max(layout.widths[c], (int)cells[c].size());
    layout.anyNotes = layout.anyNotes || !runNotes(run).empty();
    layout.runs++;
    layout.games += run.games;
    layout.gameWidth = std::max(layout.gameWidth, (int)format("%lld", run.games).size());
    if (layout.keptAll && layout.kept.size() < layout.keepAtMost) {
        layout.kept.push_back(run);
    } else if (layout.keptAll) {
        layout.keptAll = false;
        std::vector<RunInfo>().swap(layout.kept);
    }
}

// The characters of a number in decimal, as "%d" writes it.
static int decimalWidth(int n) {
    int width = n < 0 ? 2 : 1;
    for (long long m = n < 0 ? -(long long)n : n; m >= 10; m /= 10) width++;
    return width;
}

static void fitScores(FileLayout& layout, int a, int b) {
    layout.scoreWidth = std::max({layout.scoreWidth, decimalWidth(a), decimalWidth(b)});
}

// First pass: reports damaged lines (ten at most, then their count), fits the table and
// adds the runs to the pairs. size receives the bytes read, the second pass's limit.
static bool surveyLog(std::FILE* file, const char* name, FileLayout& layout, StatTotals& totals,
                      long long& size, std::FILE* err) {
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, file, 0, 1, -1);
    s->countDistinct = true;
    long long damagedLines = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::End) break;
        if (e == ScanEvent::ReadError) return false;
        if (e == ScanEvent::Damage && ++damagedLines <= 10)
            std::fprintf(err, "tarnstat: %s:%ld: %s\n", name, s->damageLine, s->damage.c_str());
        if (e == ScanEvent::GameEnd) fitScores(layout, s->scoreA, s->scoreB);
        if (e == ScanEvent::RunEnd) {
            judgeRepeats(s->run, s->gameHashes, totals.played);
            fitRun(layout, s->run);
            addRunToPairs(totals.pairs, s->run, s->distinctGames);
        }
    }
    if (damagedLines > 10)
        std::fprintf(err, "tarnstat: %s: %lld more damaged %s not shown\n", name, damagedLines - 10,
                     damagedLines == 11 ? "line" : "lines");
    size = s->reader.filePosition;
    return true;
}

// Each final score of a run (-v), read again from its START_TIME line.
static void printGames(std::FILE* file, long long size, const RunInfo& run,
                       const FileLayout& layout, std::FILE* out) {
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, file, run.startOffset, run.startLine, size);
    int indent = layout.widths[RunNumber] + 2;
    long long game = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::GameEnd)
            std::fprintf(out, "%*sgame %*lld: %*d %*d\n", indent, "", layout.gameWidth, ++game,
                         layout.scoreWidth, s->scoreA, layout.scoreWidth, s->scoreB);
        else if (e != ScanEvent::Move && e != ScanEvent::Damage)
            break;
    }
}

// The replay of a run (--verify), counted in the totals.
static ReplayResult verifyRun(std::FILE* file, long long size, const RunInfo& run,
                              StatTotals& totals) {
    ReplayResult result = replayRun(file, size, run);
    if (result.outcome == ReplayOutcome::Exact) totals.exact++;
    if (result.outcome == ReplayOutcome::Unchecked) totals.unchecked++;
    if (result.outcome == ReplayOutcome::Differs) {
        totals.differing++;
        totals.status = std::max(totals.status, 1);
    }
    return result;
}

static void printRun(std::FILE* file, long long size, const RunInfo& run, const FileLayout& layout,
                     const StatOptions& options, StatTotals& totals, std::FILE* out) {
    std::string cells[RunColumns];
    runCells(run, cells);
    std::fputs(tableLine(cells, layout.widths, runLeft, RunColumns, runNotes(run)).c_str(), out);
    int indent = layout.widths[RunNumber] + 2;
    if (run.repeats == Repeats::Yes)
        std::fprintf(out, "%*s%s\n", indent, "", repeatWarning(run).c_str());
    if (options.verbose) printGames(file, size, run, layout, out);
    if (!options.verify) return;
    ReplayResult result = verifyRun(file, size, run, totals);
    std::fprintf(out, "%*s%s\n", indent, "", result.text.c_str());
}

static void printRunFields(std::FILE* file, long long size, const char* name, const RunInfo& run,
                           const StatOptions& options, StatTotals& totals, std::FILE* out);

static void printAnyRun(std::FILE* file, long long size, const char* name, const RunInfo& run,
                        const FileLayout& layout, const StatOptions& options, StatTotals& totals,
                        std::FILE* out) {
    if (options.form == ReportForm::Text)
        printRun(file, size, run, layout, options, totals, out);
    else
        printRunFields(file, size, name, run, options, totals, out);
}

// Second pass: the file's heading and table, from the runs kept or, each row when its run's
// end is read, from the file again (judged again as the first pass judged them).
static bool printLog(std::FILE* file, const char* name, long long size, const FileLayout& layout,
                     const StatOptions& options, StatTotals& totals, std::FILE* out) {
    bool text = options.form == ReportForm::Text;
    if (text && layout.runs == 0) {
        std::fprintf(out, "%s: no runs\n", name);
        return true;
    }
    if (text) {
        std::fprintf(out, "%s: %s, %s\n", name, counted(layout.runs, "run").c_str(),
                     counted(layout.games, "finished game").c_str());
        std::string headers[RunColumns];
        for (int c = 0; c < RunColumns; c++) headers[c] = runHeaders[c];
        std::fputs(
            tableLine(headers, layout.widths, runLeft, RunColumns, layout.anyNotes ? "notes" : "")
                .c_str(),
            out);
    }
    if (layout.keptAll) {
        for (const RunInfo& run : layout.kept)
            printAnyRun(file, size, name, run, layout, options, totals, out);
        return true;
    }
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, file, 0, 1, size);
    s->countDistinct = true;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::End) return true;
        if (e == ScanEvent::ReadError) return false;
        if (e != ScanEvent::RunEnd) continue;
        judgeRepeats(s->run, s->gameHashes, totals.played);
        printAnyRun(file, size, name, s->run, layout, options, totals, out);
    }
}

bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err) {
    FileLayout layout;
    for (int c = 0; c < RunColumns; c++) layout.widths[c] = (int)std::strlen(runHeaders[c]);
    layout.keepAtMost = options.keepRuns;
    long long size = 0;
    errno = 0;
    if (surveyLog(file, name, layout, totals, size, err) &&
        printLog(file, name, size, layout, options, totals, out))
        return true;
    std::fprintf(err, "tarnstat: cannot read %s: %s\n", name,
                 errno != 0 ? std::strerror(errno) : "read error");
    totals.status = 2;
    return false;
}

// ---------------------------------------------------------------- pairs and histograms

enum PairColumn {
    First,
    Second,
    PairCards,
    PairGames,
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
static const char* const pairHeaders[PairColumns] = {
    "first",  "second", "cards", "games", "distinct",  "wins", "ties",
    "losses", "win %",  "low",   "high",  "mean diff", "low",  "high"};
static const bool pairLeft[PairColumns] = {true, true};

// A pair's cells; the interval of the mean difference is empty for a single distinct game.
static void pairCells(const PairSummary& p, std::string cells[PairColumns]) {
    const Differences& d = p.differences;
    Outcomes o = outcomesOf(d);
    double score = (double)o.wins + 0.5 * (double)o.ties;
    Interval rate = wilsonInterval(score, d.count);
    Interval diff = meanInterval(d);
    bool spread = d.count >= 2;
    cells[First] = p.first;
    cells[Second] = p.second;
    cells[PairCards] = format("%d", p.cards);
    cells[PairGames] = format("%lld", p.games);
    cells[PairDistinct] = format("%lld", d.count);
    cells[Wins] = format("%lld", o.wins);
    cells[PairTies] = format("%lld", o.ties);
    cells[Losses] = format("%lld", o.losses);
    cells[WinRate] = fixed(100 * score / (double)d.count, 1);
    cells[WinLow] = fixed(100 * rate.low, 1);
    cells[WinHigh] = fixed(100 * rate.high, 1);
    cells[MeanDiff] = fixed(meanDifference(d), 2);
    cells[DiffLow] = spread ? fixed(diff.low, 2) : "";
    cells[DiffHigh] = spread ? fixed(diff.high, 2) : "";
}

void printPairs(const PairTable& table, std::FILE* out) {
    if (table.pairs.empty()) return;
    std::vector<std::array<std::string, PairColumns>> rows(table.pairs.size() + 1);
    for (int c = 0; c < PairColumns; c++) rows[0][c] = pairHeaders[c];
    for (size_t i = 0; i < table.pairs.size(); i++) {
        pairCells(table.pairs[i], rows[i + 1].data());
        for (std::string& cell : rows[i + 1])
            if (cell.empty()) cell = "-";
    }
    int widths[PairColumns] = {};
    for (const auto& row : rows)
        for (int c = 0; c < PairColumns; c++) widths[c] = std::max(widths[c], (int)row[c].size());
    std::fputs(
        "\nPairs by card count, each seen from its first name's side (names in lower case), A-B "
        "and B-A runs together.\nThe columns from distinct on count each distinct game once; a "
        "tie counts as half a win.\n95% intervals over n distinct games: Wilson for the win "
        "rate, mean +- 1.96 s / sqrt(n) for the point difference.\n",
        out);
    for (const auto& row : rows)
        std::fputs(tableLine(row.data(), widths, pairLeft, PairColumns, "").c_str(), out);
    for (const PairSummary& pair : table.pairs)
        if (pair.differences.count >= 20) printHistogram(pair, out);
}

struct Bucket {
    std::string label;
    long long count;
};

// Bucket k of a step: 0 alone, then 1..step, step+1..2*step, ... on either side.
static int bucketOf(int difference, int step) {
    if (difference > 0) return (difference + step - 1) / step;
    if (difference < 0) return -((-difference + step - 1) / step);
    return 0;
}

static std::string bucketLabel(int k, int step) {
    if (k == 0) return "0";
    int m = k < 0 ? -k : k;
    int nearEnd = (m - 1) * step + 1, farEnd = std::min(m * step, MaxNormalDifference);
    const char* sign = k < 0 ? "-" : "";
    if (nearEnd == farEnd) return format("%s%d", sign, farEnd);
    return k < 0 ? format("-%d..-%d", farEnd, nearEnd) : format("%d..%d", nearEnd, farEnd);
}

// The buckets from the lowest to the highest one used, in steps of 1, 2, 5 or 10 (the
// smallest that needs at most ten a side), and the counts beyond a normal deal's range.
static std::vector<Bucket> histogramBuckets(const Differences& d) {
    int largest = 0, step = 1;
    for (int i = 0; i <= 2 * MaxNormalDifference; i++)
        if (d.exact[i] > 0) largest = std::max(largest, std::abs(i - MaxNormalDifference));
    for (int s : {1, 2, 5, 10}) {
        step = s;
        if ((largest + s - 1) / s <= 10) break;
    }
    long long counts[21] = {};
    int low = 10, high = -10;
    for (int i = 0; i <= 2 * MaxNormalDifference; i++) {
        if (d.exact[i] == 0) continue;
        int k = bucketOf(i - MaxNormalDifference, step);
        counts[k + 10] += d.exact[i];
        low = std::min(low, k);
        high = std::max(high, k);
    }
    std::vector<Bucket> buckets;
    if (d.below > 0) buckets.push_back({format("below -%d", MaxNormalDifference), d.below});
    for (int k = low; k <= high; k++) buckets.push_back({bucketLabel(k, step), counts[k + 10]});
    if (d.above > 0) buckets.push_back({format("above %d", MaxNormalDifference), d.above});
    return buckets;
}

void printHistogram(const PairSummary& pair, std::FILE* out) {
    std::vector<Bucket> buckets = histogramBuckets(pair.differences);
    long long most = 0;
    int labelWidth = 0, countWidth = 0;
    for (const Bucket& b : buckets) {
        most = std::max(most, b.count);
        labelWidth = std::max(labelWidth, (int)b.label.size());
        countWidth = std::max(countWidth, (int)format("%lld", b.count).size());
    }
    std::fprintf(out,
                 "\nPoint difference, %s minus %s, %s, %s (60 marks for the largest bucket):\n",
                 pair.first.c_str(), pair.second.c_str(), counted(pair.cards, "card").c_str(),
                 counted(pair.differences.count, "distinct game").c_str());
    for (const Bucket& b : buckets) {
        long long bar =
            b.count == 0 ? 0 : std::max(1LL, std::llround(60.0 * (double)b.count / (double)most));
        std::string line = format("%*s  %*lld", labelWidth, b.label.c_str(), countWidth, b.count);
        if (bar > 0) line += "  " + std::string((size_t)bar, '#');
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void printReplaySummary(const StatTotals& totals, std::FILE* out) {
    int runs = totals.exact + totals.differing + totals.unchecked;
    std::fprintf(out, "\nReplay: %d of %s %s exactly, %d %s, %d not checked\n", totals.exact,
                 counted(runs, "run").c_str(), runs == 1 ? "replays" : "replay", totals.differing,
                 totals.differing == 1 ? "differs" : "differ", totals.unchecked);
}

// ---------------------------------------------------------------- csv and json

// The columns of the run rows and of the pair rows in the CSV and JSON forms.
enum RunField {
    FieldLog,
    FieldRun,
    FieldStart,
    FieldA,
    FieldB,
    FieldCards,
    FieldGames,
    FieldDistinct,
    FieldWinsA,
    FieldWinsB,
    FieldTies,
    FieldMeanA,
    FieldMeanB,
    FieldRepeats,
    FieldRepeatFrom,
    FieldPeriod,
    FieldNotes,
    FieldReplay,
    RunFields
};
static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;
static const DataField runFields[RunFields] = {
    {"log", Str},    {"run", Num},     {"start", Str},       {"a", Str},
    {"b", Str},      {"cards", Num},   {"games", Num},       {"distinct_games", Num},
    {"a_wins", Num}, {"b_wins", Num},  {"ties", Num},        {"a_mean", Num},
    {"b_mean", Num}, {"repeats", Str}, {"repeat_from", Num}, {"period", Num},
    {"notes", Str},  {"replay", Str}};
static const DataField pairFields[PairColumns] = {
    {"first", Str},          {"second", Str},   {"cards", Num},    {"games", Num},
    {"distinct_games", Num}, {"wins", Num},     {"ties", Num},     {"losses", Num},
    {"win_pct", Num},        {"win_low", Num},  {"win_high", Num}, {"mean_diff", Num},
    {"diff_low", Num},       {"diff_high", Num}};

// One row: a CSV line, or a JSON object on its own line after those before it.
static void printRow(const DataField* fields, const std::string* cells, int count, ReportForm form,
                     long long row, std::FILE* out) {
    if (form == ReportForm::Csv) {
        std::fputs(csvRow(cells, count).c_str(), out);
    } else {
        std::fputs(jsonRowSeparator(row), out);
        std::fputs(jsonObject(fields, cells, count).c_str(), out);
    }
}

static const char* const repeatsText[] = {"unknown", "no", "yes"};

static void printRunFields(std::FILE* file, long long size, const char* name, const RunInfo& run,
                           const StatOptions& options, StatTotals& totals, std::FILE* out) {
    std::string cells[RunFields];
    bool played = run.games > 0;
    cells[FieldLog] = name;
    cells[FieldRun] = format("%d", run.number);
    cells[FieldStart] = run.startTime;
    cells[FieldA] = run.hasNameA ? run.nameA : "";
    cells[FieldB] = run.hasNameB ? run.nameB : "";
    cells[FieldCards] = run.cards > 0 ? format("%d", run.cards) : "";
    cells[FieldGames] = format("%lld", run.games);
    cells[FieldDistinct] = format("%lld", run.distinct);
    cells[FieldWinsA] = format("%lld", run.winsA);
    cells[FieldWinsB] = format("%lld", run.winsB);
    cells[FieldTies] = format("%lld", run.ties);
    cells[FieldMeanA] = played ? mean(run.sumA, run.games) : "";
    cells[FieldMeanB] = played ? mean(run.sumB, run.games) : "";
    cells[FieldRepeats] = repeatsText[(int)run.repeats];
    bool repeats = run.repeats == Repeats::Yes;
    cells[FieldRepeatFrom] = repeats ? format("%lld", run.repeatFrom) : "";
    cells[FieldPeriod] = repeats ? format("%lld", run.period) : "";
    cells[FieldNotes] = runNotes(run);
    if (options.verify) cells[FieldReplay] = verifyRun(file, size, run, totals).text;
    printRow(runFields, cells, RunFields, options.form, totals.runRows, out);
    totals.runRows++;
}

void startReport(const StatOptions& options, std::FILE* out) {
    if (options.form == ReportForm::Csv) std::fputs(csvHeader(runFields, RunFields).c_str(), out);
    if (options.form == ReportForm::Json) std::fputs("{\n  \"runs\": [", out);
}

void finishReport(const StatTotals& totals, const StatOptions& options, std::FILE* out) {
    if (options.form == ReportForm::Text) {
        printPairs(totals.pairs, out);
        if (options.verify) printReplaySummary(totals, out);
        return;
    }
    bool json = options.form == ReportForm::Json;
    if (json)
        std::fprintf(out, "%s,\n  \"pairs\": [", jsonRowsEnd(totals.runRows));
    else
        std::fprintf(out, "\n%s", csvHeader(pairFields, PairColumns).c_str());
    for (size_t i = 0; i < totals.pairs.pairs.size(); i++) {
        std::string cells[PairColumns];
        pairCells(totals.pairs.pairs[i], cells);
        printRow(pairFields, cells, PairColumns, options.form, (long long)i, out);
    }
    if (json) std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)totals.pairs.pairs.size()));
}
