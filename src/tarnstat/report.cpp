#include "tarnstat/report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/table.h"
#include "base/text.h"
#include "tarnstat/replay.h"
#include "tarnstat/runs.h"

namespace tarn {

enum RunColumn {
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
    RunColumns
};
static const char* const runHeaders[RunColumns] = {
    "run",      "start",  "A",      "B",    "cards",  "games", "distinct moves",
    "distinct", "A wins", "B wins", "ties", "A mean", "B mean"};
static const bool runLeft[RunColumns] = {false, true, true, true};

static std::string mean(long long sum, long long count) {
    return count > 0 ? fixed((double)sum / (double)count, 2) : "-";
}

// Writes text whole: a name or a time may hold a NUL byte.
static void put(const std::string& text, std::FILE* out) {
    std::fwrite(text.data(), 1, text.size(), out);
}

struct RunCounts {
    int number;  // 0 for a league's row
    std::string startTime, nameA, nameB;
    int cards;
    long long games, distinct, distinctMoves, winsA, winsB, ties, sumA, sumB;
};

static RunCounts countsOf(const RunInfo& run) {
    return {run.number, run.startTime, run.nameA,         run.nameB, run.cards,
            run.games,  run.distinct,  run.distinctMoves, run.winsA, run.winsB,
            run.ties,   run.sumA,      run.sumB};
}

static RunCounts countsOf(const LeagueRow& row) {
    return {0,
            "",
            row.nameA,
            row.nameB,
            row.cards,
            row.games,
            (long long)row.states.size,
            (long long)row.moves.size,
            row.winsA,
            row.winsB,
            row.ties,
            row.sumA,
            row.sumB};
}

static void runCells(const RunCounts& run, std::string cells[RunColumns]) {
    cells[RunNumber] = format("%d", run.number);
    cells[StartTime] = run.startTime;
    cells[NameA] = run.nameA;
    cells[NameB] = run.nameB;
    cells[Cards] = run.cards > 0 ? format("%d", run.cards) : "-";
    cells[Games] = format("%lld", run.games);
    cells[Distinct] = format("%lld", run.distinct);
    cells[DistinctMoves] = format("%lld", run.distinctMoves);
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
        notes =
            format("%s in game %lld", run.computerPlayers ? "stopped" : "abandoned", run.games + 1);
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
    long league = -1;          // of a league unit's log: its league in the totals
    long long leagueRuns = 0;  // its runs
};

// One log being reported: what every step of the second pass works with.
struct LogReport {
    std::FILE* file;
    const char* name;
    long long size;  // bytes read by the first pass, the second's limit
    FileLayout& layout;
    const StatOptions& options;
    StatTotals& totals;
    std::FILE* out;
};

static void fitRun(FileLayout& layout, const RunInfo& run) {
    std::string cells[RunColumns];
    runCells(countsOf(run), cells);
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

// The league of a key, found or started.
static long leagueOf(StatTotals& totals, const std::string& key) {
    for (size_t i = 0; i < totals.leagues.size(); i++)
        if (totals.leagues[i].key == key) return (long)i;
    totals.leagues.push_back(LeagueSummary());
    totals.leagues.back().key = key;
    return (long)totals.leagues.size() - 1;
}

// Keeps a league's problem line, ten at most (then they are counted).
static void noteLeagueProblem(LeagueSummary& league, const std::string& text) {
    if (league.problems.size() < 10)
        league.problems.push_back(text);
    else
        league.moreProblems++;
}

// Adds a run of a league unit's log to its league's row of that seat order.
static void addLeagueRun(LeagueSummary& league, const char* name, const RunInfo& run,
                         const LogScanner& s, long long& runs) {
    runs++;
    LeagueRow* row = nullptr;
    for (LeagueRow& r : league.rows)
        if (r.nameA == run.nameA && r.nameB == run.nameB && r.cards == run.cards) row = &r;
    if (row == nullptr && run.games > 0) {
        league.rows.push_back(LeagueRow());
        row = &league.rows.back();
        row->nameA = run.nameA;
        row->nameB = run.nameB;
        row->cards = run.cards;
    }
    league.games += run.games;
    std::string notes = runNotes(run);
    if (!notes.empty()) noteLeagueProblem(league, format("%s run %d: ", name, run.number) + notes);
    if (row == nullptr) return;
    row->games += run.games;
    row->winsA += run.winsA;
    row->winsB += run.winsB;
    row->ties += run.ties;
    row->sumA += run.sumA;
    row->sumB += run.sumB;
    if (run.games == 1 && run.hasStartSeed)
        insertGame(row->states, startStateKey((std::uint32_t)run.startSeed));
    for (const DistinctGame& g : s.distinctGames) insertGame(row->moves, g.hashA);
}

// First pass: reports damaged lines (ten at most, then their count), fits the table and
// adds the runs to the pairs (and a league's log to its league). size receives the bytes
// read, the second pass's limit.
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
        if (e == ScanEvent::Damage && ++damagedLines <= 10) {
            std::fprintf(err, "tarnstat: %s:%ld: ", name, s->log.damageLine);
            std::fprintf(err, "%s\n", s->log.damage.c_str());
        }
        if (s->log.leagueLog && layout.league < 0) {
            layout.league = leagueOf(totals, s->log.leagueKey);
            totals.leagues[(size_t)layout.league].logs++;
        }
        if (e == ScanEvent::GameEnd) fitScores(layout, s->log.scoreA, s->log.scoreB);
        if (e == ScanEvent::RunEnd) {
            s->run.computerPlayers = s->run.hasNameA && s->run.hasNameB &&
                                     isComputerPlayer(s->run.nameA) &&
                                     isComputerPlayer(s->run.nameB);
            judgeRepeats(s->run, s->gameHashes, totals.played);
            addRunToPairs(totals.pairs, runGames(*s));
            if (layout.league >= 0)
                addLeagueRun(totals.leagues[(size_t)layout.league], name, s->run, *s,
                             layout.leagueRuns);
            else {
                fitRun(layout, s->run);
                totals.ordinaryRuns = true;
            }
        }
    }
    if (damagedLines > 10)
        std::fprintf(err, "tarnstat: %s: %lld more damaged %s not shown\n", name, damagedLines - 10,
                     damagedLines == 11 ? "line" : "lines");
    size = s->log.reader.filePosition;
    return true;
}

// Each final score of a run (-v), read again from its START_TIME line.
static void printGames(const LogReport& r, const RunInfo& run) {
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, r.file, run.startOffset, run.startLine, r.size);
    int indent = r.layout.widths[RunNumber] + 2;
    long long game = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::GameEnd)
            std::fprintf(r.out, "%*sgame %*lld: %*d %*d\n", indent, "", r.layout.gameWidth, ++game,
                         r.layout.scoreWidth, s->log.scoreA, r.layout.scoreWidth, s->log.scoreB);
        else if (e != ScanEvent::Move && e != ScanEvent::Damage)
            break;
    }
}

static void countReplay(const LogReport& r, int number, const ReplayResult& result);

// The replay of a run (--verify), as worked out before or now, counted in the totals (and a
// league's).
static ReplayResult verifyRun(const LogReport& r, const RunInfo& run) {
    ReplayResult result{ReplayOutcome::Unchecked, ""};
    const std::vector<LogVerdicts>* verdicts = r.totals.verdicts;
    bool found = verdicts != nullptr && r.totals.logIndex < verdicts->size() &&
                 findVerdict((*verdicts)[r.totals.logIndex], run.number, result);
    if (!found) result = replayRun(r.file, r.size, run, r.totals.played);
    countReplay(r, run.number, result);
    return result;
}

// Counts a run's replay in the totals (and its league's).
static void countReplay(const LogReport& r, int number, const ReplayResult& result) {
    r.totals.replays.add(result.outcome);
    if (result.outcome == ReplayOutcome::Differs || result.outcome == ReplayOutcome::CutOff)
        r.totals.status = std::max(r.totals.status, 1);
    if (r.layout.league >= 0) {
        LeagueSummary& league = r.totals.leagues[(size_t)r.layout.league];
        league.replays.add(result.outcome);
        if (result.outcome != ReplayOutcome::Exact)
            noteLeagueProblem(league, format("%s run %d: ", r.name, number) + result.text);
    }
}

// The replays of a league's log counted from the verdicts worked out before, when they hold
// every run of it; false when the log must be read again for them.
static bool countLeagueVerdicts(const LogReport& r) {
    const std::vector<LogVerdicts>* verdicts = r.totals.verdicts;
    if (verdicts == nullptr || r.totals.logIndex >= verdicts->size()) return false;
    const LogVerdicts& log = (*verdicts)[r.totals.logIndex];
    if ((long long)log.outcomes.size() != r.layout.leagueRuns) return false;
    std::vector<ReplayResult> results((size_t)r.layout.leagueRuns);
    for (int n = 1; n <= (int)r.layout.leagueRuns; n++)
        if (!findVerdict(log, n, results[(size_t)n - 1])) return false;
    for (int n = 1; n <= (int)r.layout.leagueRuns; n++) countReplay(r, n, results[(size_t)n - 1]);
    return true;
}

static void printRun(const LogReport& r, const RunInfo& run) {
    std::string cells[RunColumns];
    runCells(countsOf(run), cells);
    put(tableLine(cells, r.layout.widths, runLeft, RunColumns, runNotes(run)), r.out);
    int indent = r.layout.widths[RunNumber] + 2;
    if (run.repeats == Repeats::Yes)
        std::fprintf(r.out, "%*s%s\n", indent, "", repeatWarning(run).c_str());
    if (r.options.verbose) printGames(r, run);
    if (!r.options.verify) return;
    ReplayResult result = verifyRun(r, run);
    std::fprintf(r.out, "%*s", indent, "");
    put(result.text + "\n", r.out);
}

static void printRunFields(const LogReport& r, const RunInfo& run);

static void printAnyRun(const LogReport& r, const RunInfo& run) {
    if (r.layout.league >= 0) {
        if (r.options.verify) verifyRun(r, run);
    } else if (r.options.form == ReportForm::Text) {
        printRun(r, run);
    } else {
        printRunFields(r, run);
    }
}

// Second pass: the file's heading and table, from the runs kept or, each row when its run's
// end is read, from the file again (judged again as the first pass judged them). A league's
// log prints nothing of its own: its replays go into the league's summary.
static bool printLog(const LogReport& r) {
    bool text = r.options.form == ReportForm::Text && r.layout.league < 0;
    if (text && r.totals.printedLog) std::fputs("\n", r.out);
    if (text) r.totals.printedLog = true;
    if (text && r.layout.runs == 0) {
        put(std::string(r.name) + ": no runs\n", r.out);
        return true;
    }
    if (text) {
        put(std::string(r.name) + ": " + counted(r.layout.runs, "run") + ", " +
                counted(r.layout.games, "finished game") + "\n",
            r.out);
        std::string headers[RunColumns];
        for (int c = 0; c < RunColumns; c++) headers[c] = runHeaders[c];
        put(tableLine(headers, r.layout.widths, runLeft, RunColumns,
                      r.layout.anyNotes ? "notes" : ""),
            r.out);
    }
    if (r.layout.league >= 0 && (!r.options.verify || countLeagueVerdicts(r))) return true;
    if (r.layout.keptAll && r.layout.league < 0) {
        for (const RunInfo& run : r.layout.kept) printAnyRun(r, run);
        return true;
    }
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, r.file, 0, 1, r.size);
    s->countDistinct = r.layout.league < 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::End) return true;
        if (e == ScanEvent::ReadError) return false;
        if (e != ScanEvent::RunEnd) continue;
        if (r.layout.league < 0) {
            s->run.computerPlayers = s->run.hasNameA && s->run.hasNameB &&
                                     isComputerPlayer(s->run.nameA) &&
                                     isComputerPlayer(s->run.nameB);
            judgeRepeats(s->run, s->gameHashes, r.totals.played);
            runGames(*s);
        }
        printAnyRun(r, s->run);
    }
}

bool surveyReportLog(std::FILE* file, const char* name, const StatOptions& options,
                     StatTotals& totals, SurveyedLog& log, std::FILE* err) {
    log.name = name;
    log.layout = std::make_shared<FileLayout>();
    FileLayout& layout = *log.layout;
    for (int c = 0; c < RunColumns; c++) layout.widths[c] = (int)std::strlen(runHeaders[c]);
    layout.keepAtMost = options.keepRuns;
    errno = 0;
    log.read = surveyLog(file, name, layout, totals, log.size, err);
    if (log.read) return true;
    std::fprintf(err, "tarnstat: cannot read %s: %s\n", name,
                 errno != 0 ? std::strerror(errno) : "read error");
    totals.status = 2;
    return false;
}

bool readsLogAgain(const SurveyedLog& log, const StatOptions& options, StatTotals& totals) {
    if (!log.read) return false;
    if (log.layout->league < 0) return true;
    if (!options.verify) return false;
    const std::vector<LogVerdicts>* verdicts = totals.verdicts;
    if (verdicts == nullptr || totals.logIndex >= verdicts->size()) return true;
    ReplayResult result;
    const LogVerdicts& v = (*verdicts)[totals.logIndex];
    for (int n = 1; n <= (int)log.layout->leagueRuns; n++)
        if (!findVerdict(v, n, result)) return true;
    return false;
}

bool printReportLog(std::FILE* file, const SurveyedLog& log, const StatOptions& options,
                    StatTotals& totals, std::FILE* out, std::FILE* err) {
    if (!log.read) return false;
    LogReport report{file, log.name.c_str(), log.size, *log.layout, options, totals, out};
    errno = 0;
    if (printLog(report)) return true;
    std::fprintf(err, "tarnstat: cannot read %s: %s\n", log.name.c_str(),
                 errno != 0 ? std::strerror(errno) : "read error");
    totals.status = 2;
    return false;
}

bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err) {
    SurveyedLog log;
    return surveyReportLog(file, name, options, totals, log, err) &&
           printReportLog(file, log, options, totals, out, err);
}

// ---------------------------------------------------------------- pairs and histograms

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
static const char* const pairHeaders[PairColumns] = {
    "first",  "second", "cards", "games", "distinct moves", "distinct", "wins", "ties",
    "losses", "win %",  "low",   "high",  "mean diff",      "low",      "high"};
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
    cells[PairDistinctMoves] = format("%lld", (long long)p.movesSeen.size);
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

void printPairs(const PairTable& table, bool histograms, std::FILE* out) {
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
    for (const auto& row : rows) put(tableLine(row.data(), widths, pairLeft, PairColumns, ""), out);
    bool shown = false;
    for (const PairSummary& pair : table.pairs) {
        if (pair.differences.count < 20) continue;
        if (histograms)
            printHistogram(pair, out);
        else if (!shown)
            std::fputs("\nThe histograms of the point differences: tarnstat -v.\n", out);
        shown = true;
    }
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
    put("\nPoint difference, " + pair.first + " minus " + pair.second + ", " +
            counted(pair.cards, "card") + ", " + counted(pair.differences.count, "distinct game") +
            " (60 marks for the largest bucket):\n",
        out);
    for (const Bucket& b : buckets) {
        long long bar =
            b.count == 0 ? 0 : std::max(1LL, std::llround(60.0 * (double)b.count / (double)most));
        std::string line = format("%*s  %*lld", labelWidth, b.label.c_str(), countWidth, b.count);
        if (bar > 0) line += "  " + std::string((size_t)bar, '#');
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// "X of N runs replay exactly, D differ[, C cut off], U not checked"; a cut-off count only
// when there is one.
static std::string replayCounts(const ReplayCounts& c, const char* noun) {
    long long runs = c.runs();
    std::string text = format("%lld of %s %s exactly, %lld %s", c.exact,
                              counted(runs, noun).c_str(), runs == 1 ? "replays" : "replay",
                              c.differing, c.differing == 1 ? "differs" : "differ");
    if (c.cutOff > 0) text += format(", %lld cut off", c.cutOff);
    return text + format(", %lld not checked", c.unchecked);
}

void printReplaySummary(const StatTotals& totals, std::FILE* out) {
    std::fprintf(out, "\nReplay: %s\n", replayCounts(totals.replays, "run").c_str());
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
    FieldDistinctMoves,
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
static const DataField runFields[RunFields] = {{"log", Str},
                                               {"run", Num},
                                               {"start", Str},
                                               {"a", Str},
                                               {"b", Str},
                                               {"cards", Num},
                                               {"games", Num},
                                               {"distinct_moves", Num},
                                               {"distinct_games", Num},
                                               {"a_wins", Num},
                                               {"b_wins", Num},
                                               {"ties", Num},
                                               {"a_mean", Num},
                                               {"b_mean", Num},
                                               {"repeats", Str},
                                               {"repeat_from", Num},
                                               {"period", Num},
                                               {"notes", Str},
                                               {"replay", Str}};
static const DataField pairFields[PairColumns] = {
    {"first", Str},          {"second", Str},         {"cards", Num},    {"games", Num},
    {"distinct_moves", Num}, {"distinct_games", Num}, {"wins", Num},     {"ties", Num},
    {"losses", Num},         {"win_pct", Num},        {"win_low", Num},  {"win_high", Num},
    {"mean_diff", Num},      {"diff_low", Num},       {"diff_high", Num}};

// One row: a CSV line, or a JSON object on its own line after those before it.
static void printRow(const DataField* fields, const std::string* cells, int count, ReportForm form,
                     long long row, std::FILE* out) {
    if (form == ReportForm::Csv) {
        put(csvRow(cells, count), out);
    } else {
        std::fputs(jsonRowSeparator(row), out);
        put(jsonObject(fields, cells, count), out);
    }
}

static const char* const repeatsText[] = {"unknown", "no", "yes"};

// The fields of a run's row, or of a league's seat order (its problems and replays given
// in notes and replay).
static void countFields(const RunCounts& run, std::string cells[RunFields]) {
    bool played = run.games > 0;
    cells[FieldRun] = run.number > 0 ? format("%d", run.number) : "";
    cells[FieldStart] = run.startTime;
    cells[FieldCards] = run.cards > 0 ? format("%d", run.cards) : "";
    cells[FieldGames] = format("%lld", run.games);
    cells[FieldDistinctMoves] = format("%lld", run.distinctMoves);
    cells[FieldDistinct] = format("%lld", run.distinct);
    cells[FieldWinsA] = format("%lld", run.winsA);
    cells[FieldWinsB] = format("%lld", run.winsB);
    cells[FieldTies] = format("%lld", run.ties);
    cells[FieldMeanA] = played ? mean(run.sumA, run.games) : "";
    cells[FieldMeanB] = played ? mean(run.sumB, run.games) : "";
}

static void printFields(const std::string cells[RunFields], ReportForm form, StatTotals& totals,
                        std::FILE* out) {
    printRow(runFields, cells, RunFields, form, totals.runRows, out);
    totals.runRows++;
}

static void printRunFields(const LogReport& r, const RunInfo& run) {
    std::string cells[RunFields];
    countFields(countsOf(run), cells);
    cells[FieldLog] = r.name;
    cells[FieldA] = run.hasNameA ? run.nameA : "";
    cells[FieldB] = run.hasNameB ? run.nameB : "";
    cells[FieldRepeats] = repeatsText[(int)run.repeats];
    bool repeats = run.repeats == Repeats::Yes;
    cells[FieldRepeatFrom] = repeats ? format("%lld", run.repeatFrom) : "";
    cells[FieldPeriod] = repeats ? format("%lld", run.period) : "";
    cells[FieldNotes] = runNotes(run);
    if (r.options.verify) cells[FieldReplay] = verifyRun(r, run).text;
    printFields(cells, r.options.form, r.totals, r.out);
}

// ---------------------------------------------------------------- leagues

static std::string leagueName(const LeagueSummary& league) {
    return "league " + league.key;
}

// A league's problems and its replays, in one text (the notes and replay fields).
static std::string leagueProblems(const LeagueSummary& league) {
    std::string text;
    for (const std::string& p : league.problems) text += (text.empty() ? "" : "; ") + p;
    if (league.moreProblems > 0) text += format("; %lld more", league.moreProblems);
    return text;
}

static void printLeagueText(const LeagueSummary& league, const StatOptions& options,
                            std::FILE* out) {
    put(leagueName(league) + ": " + counted(league.logs, "log") + ", " +
            counted(league.games, "finished game") + "\n",
        out);
    int widths[RunColumns];
    std::vector<std::array<std::string, RunColumns>> rows(league.rows.size() + 1);
    for (int c = 0; c < RunColumns; c++) rows[0][c] = runHeaders[c];
    for (size_t i = 0; i < league.rows.size(); i++)
        runCells(countsOf(league.rows[i]), rows[i + 1].data());
    for (int c = 0; c < RunColumns; c++) {
        widths[c] = 0;
        for (const auto& row : rows)
            if (c != RunNumber && c != StartTime)
                widths[c] = std::max(widths[c], (int)row[c].size());
    }
    for (const auto& row : rows) {  // without the run and start columns
        put(tableLine(row.data() + NameA, widths + NameA, runLeft + NameA, RunColumns - NameA, ""),
            out);
    }
    for (const std::string& p : league.problems) put("  " + p + "\n", out);
    if (league.moreProblems > 0)
        std::fprintf(out, "  %s more\n", counted(league.moreProblems, "problem").c_str());
    if (options.verify)
        std::fprintf(out, "  replay: %s\n", replayCounts(league.replays, "game").c_str());
}

static void printLeagueFields(const LeagueSummary& league, const StatOptions& options,
                              StatTotals& totals, std::FILE* out) {
    for (const LeagueRow& row : league.rows) {
        std::string cells[RunFields];
        countFields(countsOf(row), cells);
        cells[FieldLog] = leagueName(league);
        cells[FieldA] = row.nameA;
        cells[FieldB] = row.nameB;
        cells[FieldRepeats] = "no";  // every game from its own start state
        cells[FieldNotes] = leagueProblems(league);
        if (options.verify) cells[FieldReplay] = replayCounts(league.replays, "game");
        printFields(cells, options.form, totals, out);
    }
}

void startReport(const StatOptions& options, std::FILE* out) {
    if (options.form == ReportForm::Csv) std::fputs(csvHeader(runFields, RunFields).c_str(), out);
    if (options.form == ReportForm::Json) std::fputs("{\n  \"runs\": [", out);
}

void finishReport(StatTotals& totals, const StatOptions& options, std::FILE* out) {
    for (const LeagueSummary& league : totals.leagues) {
        if (options.form != ReportForm::Text) {
            printLeagueFields(league, options, totals, out);
            continue;
        }
        if (totals.printedLog) std::fputs("\n", out);
        totals.printedLog = true;
        printLeagueText(league, options, out);
    }
    if (options.form == ReportForm::Text) {
        // A league's logs hold one pair after another: the histograms only when asked for.
        bool histograms = options.verbose || totals.leagues.empty() || totals.ordinaryRuns;
        printPairs(totals.pairs, histograms, out);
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

}  // namespace tarn
