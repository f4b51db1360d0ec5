#include "tarnstat/report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/table.h"
#include "base/text.h"
#include "tarnstat/datareport.h"
#include "tarnstat/replay.h"
#include "tarnstat/runs.h"
#include "tarnstat/tables.h"
#include "tarnstat/textreport.h"

namespace tarn {

// The run table of one file, fitted to its runs in the first pass, which keeps the runs
// themselves while they are few enough (else the second pass reads them again).
struct FileLayout {
    TextLayout text;
    long long runs = 0, games = 0;
    size_t keepAtMost = 0;
    // While true, kept holds each run fitted so far; once false, kept is empty and stays so. There
    // is no state in which only some of the runs are kept.
    bool keptAll = true;
    std::vector<RunInfo> kept;
    long league = -1;          // of a league unit's log: its league in the totals
    long long leagueRuns = 0;  // its runs
};

// One log being reported: what every step of the second pass works with.
struct LogReport {
    // The references are borrowed for one call of printReportLog, which builds this. The totals
    // are changed through it even where the report itself is const.
    std::FILE* file;
    const char* name;
    long long size;  // bytes read by the first pass, the second's limit
    FileLayout& layout;
    const StatOptions& options;
    StatTotals& totals;
    std::FILE* out;
};

static void fitRun(FileLayout& layout, const char* name, const RunInfo& run) {
    fitTextRow(layout.text, runRowOf(name, run));
    layout.runs++;
    layout.games += run.games;
    if (layout.keptAll && layout.kept.size() < layout.keepAtMost) {
        layout.kept.push_back(run);
    } else if (layout.keptAll) {
        layout.keptAll = false;
        std::vector<RunInfo>().swap(layout.kept);
    }
}

// The league of a key, found or started.
static long leagueOf(StatTotals& totals, const std::string& key) {
    // Returns an index and not a pointer, since adding a later league may move the ones already
    // stored.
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
    // Counts runs without a finished game too, because countLeagueVerdicts compares this number
    // with the number of verdicts for the log.
    runs++;
    LeagueRow* row = nullptr;
    // Names are compared seat by seat, so A against B and B against A get separate rows, as do
    // different card counts.
    for (LeagueRow& r : league.rows)
        if (r.nameA == run.nameA && r.nameB == run.nameB && r.cards == run.cards) row = &r;
    // A run with no finished game starts no row, but its notes still reach the league's problems
    // below.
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
    // The start seed tells the start state of the run's first game only, so a run of several games
    // adds no state.
    if (run.games == 1 && run.hasStartSeed)
        insertGame(row->states, startStateKey((std::uint32_t)run.startSeed));
    // Holds one entry for each different game of the run; inserting them by hash keeps a game met
    // again in another log from counting twice. A row has one seat order, so the hash from A's
    // side is enough.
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
        if (e == ScanEvent::GameEnd) fitTextScores(layout.text, s->log.scoreA, s->log.scoreB);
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
                fitRun(layout, name, s->run);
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
    long long game = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::GameEnd)
            printTextGame(r.layout.text, ++game, s->log.scoreA, s->log.scoreB, r.out);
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
    // Taking the maximum keeps a status of 2, set by a read error, from being lowered to 1. A run
    // that could not be checked leaves the status alone.
    if (result.outcome == ReplayOutcome::Differs || result.outcome == ReplayOutcome::CutOff)
        r.totals.status = std::max(r.totals.status, 1);
    if (r.layout.league >= 0) {
        LeagueSummary& league = r.totals.leagues[(size_t)r.layout.league];
        league.replays.add(result.outcome);
        // Wider than the test above: an unchecked run is also listed among the league's problems,
        // though it does not fail the report.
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
    // The verdicts are all fetched before the first is counted. If run 3 of 3 had none after two
    // were counted, reading the log again would count those two twice.
    std::vector<ReplayResult> results((size_t)r.layout.leagueRuns);
    for (int n = 1; n <= (int)r.layout.leagueRuns; n++)
        if (!findVerdict(log, n, results[(size_t)n - 1])) return false;
    for (int n = 1; n <= (int)r.layout.leagueRuns; n++) countReplay(r, n, results[(size_t)n - 1]);
    return true;
}

// A run's row in the text (with what stands under it), or in CSV or JSON.
static void printRun(const LogReport& r, const RunInfo& run) {
    RunRow row = runRowOf(r.name, run);
    if (r.options.form != ReportForm::Text) {
        if (r.options.verify) row.replay = verifyRun(r, run).text;
        printDataRow(row, r.options.form, r.totals.runRows++, r.out);
        return;
    }
    printTextRow(row, r.layout.text, r.out);
    if (r.options.verbose) printGames(r, run);
    if (r.options.verify) printTextReplay(r.layout.text, verifyRun(r, run).text, r.out);
}

static void printAnyRun(const LogReport& r, const RunInfo& run) {
    if (r.layout.league < 0)
        printRun(r, run);
    else if (r.options.verify)
        verifyRun(r, run);
}

// Second pass: the file's heading and table, from the runs kept or, each row when its run's
// end is read, from the file again (judged again as the first pass judged them). A league's
// log prints nothing of its own: its replays go into the league's summary.
static bool printLog(const LogReport& r) {
    bool text = r.options.form == ReportForm::Text && r.layout.league < 0;
    if (text && r.totals.printedLog) std::fputs("\n", r.out);
    if (text) r.totals.printedLog = true;
    if (text) printTextHeading(r.name, r.layout.runs, r.layout.games, r.layout.text, r.out);
    if (text && r.layout.runs == 0) return true;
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
    startTextLayout(layout.text);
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
    // True for an ordinary log whether or not its runs were kept, as listing final scores and
    // replaying both go back to the file.
    if (log.layout->league < 0) return true;
    if (!options.verify) return false;
    const std::vector<LogVerdicts>* verdicts = totals.verdicts;
    if (verdicts == nullptr || totals.logIndex >= verdicts->size()) return true;
    ReplayResult result;
    const LogVerdicts& v = (*verdicts)[totals.logIndex];
    // Asks for the verdict of each run without counting it, so the totals are unchanged when the
    // log is printed. One missing verdict is enough to need the file.
    for (int n = 1; n <= (int)log.layout->leagueRuns; n++)
        if (!findVerdict(v, n, result)) return true;
    return false;
}

bool printReportLog(std::FILE* file, const SurveyedLog& log, const StatOptions& options,
                    StatTotals& totals, std::FILE* out, std::FILE* err) {
    // The survey has already written the message and set the status for a log it could not read.
    if (!log.read) return false;
    // When verdicts are given, totals.logIndex must already point at this log, as the replays are
    // looked up by it.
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
    // Both passes use the same stream, and the second is skipped when the first fails.
    return surveyReportLog(file, name, options, totals, log, err) &&
           printReportLog(file, log, options, totals, out, err);
}

void startReport(const StatOptions& options, std::FILE* out) {
    if (options.form != ReportForm::Text) startDataReport(options.form, out);
}

void finishReport(StatTotals& totals, const StatOptions& options, std::FILE* out) {
    for (const LeagueSummary& league : totals.leagues) {
        if (options.form != ReportForm::Text) {
            for (const LeagueRow& row : league.rows)
                printDataRow(leagueRowOf(league, row, options.verify), options.form,
                             totals.runRows++, out);
            continue;
        }
        if (totals.printedLog) std::fputs("\n", out);
        totals.printedLog = true;
        printLeagueText(league, options.verify, out);
    }
    if (options.form != ReportForm::Text) {
        finishDataReport(totals.pairs, totals.runRows, options.form, out);
        return;
    }
    // A league's logs hold one pair after another: the histograms only when asked for.
    bool histograms = options.verbose || totals.leagues.empty() || totals.ordinaryRuns;
    printPairs(totals.pairs, histograms, out);
    if (options.verify) printReplaySummary(totals.replays, out);
}

}  // namespace tarn
