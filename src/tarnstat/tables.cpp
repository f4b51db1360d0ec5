/*
 * Turns runs, league summaries and pair summaries into rows of string cells for the text, CSV and
 * JSON forms. A row of the run table takes two steps: runRowOf or leagueRowOf gathers the values
 * into a RunRow, then runCells formats them for the chosen form. pairCells goes straight from a
 * PairSummary to its cells. The heads, alignments and data fields are matched to cells by position
 * alone, so they must keep the order of the RunColumn and PairColumn enums.
 */
#include "tarnstat/tables.h"

#include "base/text.h"

namespace tarn {

static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;

// An empty head marks a column that the text form does not show: the log, the three repeat columns
// and the replay.
const char* const runColumnHeads[RunColumns] = {
    "",         "run",    "start",  "A",    "B",      "cards",  "games", "distinct moves",
    "distinct", "A wins", "B wins", "ties", "A mean", "B mean", "",      "",
    "",         "notes",  ""};
// Only the start time and the two names are set; the columns after them are false by default.
const bool runColumnLeft[RunColumns] = {false, false, true, true, true};
// Cells are strings whatever they hold, so the kind given here is what tells a number from a text.
// A Num cell can still be empty, as cards is when the log gave none.
const DataField runColumnFields[RunColumns] = {{"log", Str},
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

// Call this once the run has been judged: nextScanEvent resets computerPlayers and the repeats at
// each RunEnd, and runGames replaces the distinct count. A row made earlier would show repeats as
// unknown and call a stopped game abandoned.
RunRow runRowOf(const char* log, const RunInfo& run) {
    RunRow row;
    row.log = log;
    row.number = run.number;
    row.startTime = run.startTime;
    row.nameA = run.nameA;
    row.nameB = run.nameB;
    row.namedA = run.hasNameA;
    row.namedB = run.hasNameB;
    row.cards = run.cards;
    row.games = run.games;
    row.distinct = run.distinct;
    row.distinctMoves = run.distinctMoves;
    row.winsA = run.winsA;
    row.winsB = run.winsB;
    row.ties = run.ties;
    row.sumA = run.sumA;
    row.sumB = run.sumB;
    row.repeats = run.repeats;
    row.repeatFrom = run.repeatFrom;
    row.period = run.period;
    row.notes = runNotes(run);
    return row;
}

// A league's problems in one text.
static std::string leagueProblems(const LeagueSummary& league) {
    std::string text;
    for (const std::string& p : league.problems) text += (text.empty() ? "" : "; ") + p;
    if (league.moreProblems > 0) text += format("; %lld more", league.moreProblems);
    return text;
}

// The number and start time keep their defaults, which runCells turns into empty cells. The
// problems and replay counts belong to the whole league, so each of its seat orders repeats them.
RunRow leagueRowOf(const LeagueSummary& league, const LeagueRow& seats, bool verify) {
    RunRow row;
    row.log = leagueName(league);
    row.nameA = seats.nameA;
    row.nameB = seats.nameB;
    row.namedA = row.namedB = true;
    row.cards = seats.cards;
    row.games = seats.games;
    row.distinct = (long long)seats.states.size;
    row.distinctMoves = (long long)seats.moves.size;
    row.winsA = seats.winsA;
    row.winsB = seats.winsB;
    row.ties = seats.ties;
    row.sumA = seats.sumA;
    row.sumB = seats.sumB;
    row.repeats = Repeats::No;  // every game from its own start state
    row.notes = leagueProblems(league);
    if (verify) row.replay = replayCounts(league.replays, "game");
    return row;
}

// The count is of finished games, repeated ones included. With none, the form's own mark for a
// missing value is returned instead of dividing by zero.
static std::string mean(long long sum, long long count, const char* missing) {
    return count > 0 ? fixed((double)sum / (double)count, 2) : missing;
}

// Indexed by the value of Repeats, so the order must stay Unknown, No, Yes.
static const char* const repeatsText[] = {"unknown", "no", "yes"};

// Cells that a form does not show are not written at all, so the caller must pass empty strings; a
// reused array would keep the previous row's values there.
void runCells(const RunRow& row, ReportForm form, std::string cells[RunColumns]) {
    bool text = form == ReportForm::Text;
    const char* missing = text ? "-" : "";
    bool repeats = row.repeats == Repeats::Yes;
    if (!text) cells[RunLog] = row.log;
    cells[RunNumber] = row.number > 0 ? format("%d", row.number) : "";
    cells[StartTime] = row.startTime;
    // The text prints the name as logged, with its "?" for a missing one; the data forms leave the
    // cell empty, so that "?" is not taken for a name.
    cells[NameA] = text || row.namedA ? row.nameA : "";
    cells[NameB] = text || row.namedB ? row.nameB : "";
    cells[Cards] = row.cards > 0 ? format("%d", row.cards) : missing;
    cells[Games] = format("%lld", row.games);
    cells[DistinctMoves] = format("%lld", row.distinctMoves);
    cells[Distinct] = format("%lld", row.distinct);
    cells[WinsA] = format("%lld", row.winsA);
    cells[WinsB] = format("%lld", row.winsB);
    cells[Ties] = format("%lld", row.ties);
    cells[MeanA] = mean(row.sumA, row.games, missing);
    cells[MeanB] = mean(row.sumB, row.games, missing);
    cells[Notes] = row.notes;
    if (text) return;  // the text shows none of the others
    cells[RunRepeats] = repeatsText[(int)row.repeats];
    // A run that does not repeat, or may, has 0 in both fields, which would read as a real game
    // number and period.
    cells[RepeatFrom] = repeats ? format("%lld", row.repeatFrom) : "";
    cells[Period] = repeats ? format("%lld", row.period) : "";
    cells[Replay] = row.replay;
}

std::string runNotes(const RunInfo& run) {
    std::string notes;
    // A missing end outranks an unfinished game, so only one of the two is noted. An ended run
    // with 4 finished games and moves in the next one gives "abandoned in game 5", or "stopped in
    // game 5" between computer players.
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

std::string leagueName(const LeagueSummary& league) {
    return "league " + league.key;
}

// The first verb agrees with the total and the second with the differing count, so they can differ
// in number within one text.
std::string replayCounts(const ReplayCounts& c, const char* noun) {
    long long runs = c.runs();
    std::string text = format("%lld of %s %s exactly, %lld %s", c.exact,
                              counted(runs, noun).c_str(), runs == 1 ? "replays" : "replay",
                              c.differing, c.differing == 1 ? "differs" : "differ");
    if (c.cutOff > 0) text += format(", %lld cut off", c.cutOff);
    return text + format(", %lld not checked", c.unchecked);
}

// ---------------------------------------------------------------- the pair table

const char* const pairColumnHeads[PairColumns] = {
    "first",  "second", "cards", "games", "distinct moves", "distinct", "wins", "ties",
    "losses", "win %",  "low",   "high",  "mean diff",      "low",      "high"};
const bool pairColumnLeft[PairColumns] = {true, true};
// The text heads use "low" and "high" twice, for the win rate and for the mean difference; the
// field names here must tell them apart.
const DataField pairColumnFields[PairColumns] = {
    {"first", Str},          {"second", Str},         {"cards", Num},    {"games", Num},
    {"distinct_moves", Num}, {"distinct_games", Num}, {"wins", Num},     {"ties", Num},
    {"losses", Num},         {"win_pct", Num},        {"win_low", Num},  {"win_high", Num},
    {"mean_diff", Num},      {"diff_low", Num},       {"diff_high", Num}};

void pairCells(const PairSummary& p, ReportForm form, std::string cells[PairColumns]) {
    const Differences& d = p.differences;
    Outcomes o = outcomesOf(d);
    // A tie is half a win. With 6 wins and 2 ties in 10 distinct games the score is 7, the rate
    // 70%, and the Wilson interval about 39.7% to 89.2%.
    double score = (double)o.wins + 0.5 * (double)o.ties;
    Interval rate = wilsonInterval(score, d.count);
    Interval diff = meanInterval(d);
    // For a single game meanInterval returns the mean as both ends, which would look like an exact
    // result, so the two cells stay empty.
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
    // The rate is over the games counted once, not p.games, so replaying the same game does not
    // move it. It needs a count above 0.
    cells[WinRate] = fixed(100 * score / (double)d.count, 1);
    cells[WinLow] = fixed(100 * rate.low, 1);
    cells[WinHigh] = fixed(100 * rate.high, 1);
    cells[MeanDiff] = fixed(meanDifference(d), 2);
    cells[DiffLow] = spread ? fixed(diff.low, 2) : "";
    cells[DiffHigh] = spread ? fixed(diff.high, 2) : "";
    // This runs after all cells are set, so that the interval left empty for a single game also
    // becomes "-".
    if (form != ReportForm::Text) return;
    for (int c = 0; c < PairColumns; c++)
        if (cells[c].empty()) cells[c] = "-";
}

}  // namespace tarn
