/*
 * Lays out the report as aligned plain text. A log's run table takes two steps that share a
 * TextLayout: it is started from the column heads and widened by every row and score, and only
 * then are the heading and the rows printed with it. The league and pair tables have all their
 * rows at hand, so they measure and print in one call. Cells are made as strings by runCells and
 * pairCells, and tableLine joins them into lines. Histograms of point differences follow the pair
 * table.
 */
#include "tarnstat/textreport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/table.h"
#include "base/text.h"

namespace tarn {

// Only the columns that putRunLine prints are measured; the notes are handed to tableLine
// separately.
void startTextLayout(TextLayout& layout) {
    for (int c = RunNumber; c < TextRunColumns; c++)
        layout.widths[c] = (int)std::strlen(runColumnHeads[c]);
}

// Call it for every row before the heading is printed, since lines already written cannot be
// widened.
void fitTextRow(TextLayout& layout, const RunRow& row) {
    std::string cells[RunColumns];
    runCells(row, ReportForm::Text, cells);
    for (int c = RunNumber; c < TextRunColumns; c++)
        layout.widths[c] = std::max(layout.widths[c], (int)cells[c].size());
    layout.anyNotes = layout.anyNotes || !row.notes.empty();
    // The run's count of games sets the room for its game numbers: 1200 games make them 4 wide.
    layout.gameWidth = std::max(layout.gameWidth, (int)format("%lld", row.games).size());
}

// The characters of a number in decimal, as "%d" writes it.
static int decimalWidth(int n) {
    // The 2 leaves room for the minus sign. For -35 the width starts at 2, and m goes from 35 to 3
    // in one step, giving 3. Negating as a long long keeps the lowest int from overflowing.
    int width = n < 0 ? 2 : 1;
    for (long long m = n < 0 ? -(long long)n : n; m >= 10; m /= 10) width++;
    return width;
}

// Both scores share one width, so either side's longest score widens both columns.
void fitTextScores(TextLayout& layout, int scoreA, int scoreB) {
    layout.scoreWidth = std::max({layout.scoreWidth, decimalWidth(scoreA), decimalWidth(scoreB)});
}

// The table's columns RunNumber to MeanB of a row (or of the heads) with its note.
static void putRunLine(const std::string cells[RunColumns], const TextLayout& layout,
                       const std::string& note, std::FILE* out) {
    // Cells, widths and alignments are all moved on by RunNumber, so they stay in step; shifting
    // only one of them would pair cells with the wrong widths.
    putText(tableLine(cells + RunNumber, layout.widths + RunNumber, runColumnLeft + RunNumber,
                      TextRunColumns - RunNumber, note),
            out);
}

void printTextHeading(const std::string& log, long long runs, long long finishedGames,
                      const TextLayout& layout, std::FILE* out) {
    // A log without runs gets this single line and no column heads.
    if (runs == 0) {
        putText(log + ": no runs\n", out);
        return;
    }
    putText(
        log + ": " + counted(runs, "run") + ", " + counted(finishedGames, "finished game") + "\n",
        out);
    std::string heads[RunColumns];
    for (int c = 0; c < RunColumns; c++) heads[c] = runColumnHeads[c];
    // The heads take the same path as the rows, which keeps them aligned. The head of the notes
    // appears only when some run has one.
    putRunLine(heads, layout, layout.anyNotes ? runColumnHeads[Notes] : "", out);
}

// Where the lines under a run's row start: under its start time.
static int indentOf(const TextLayout& layout) {
    // With a run column 3 wide, the lines below start after 5 blanks.
    return layout.widths[RunNumber] + 2;
}

void printTextRow(const RunRow& row, const TextLayout& layout, std::FILE* out) {
    std::string cells[RunColumns];
    runCells(row, ReportForm::Text, cells);
    putRunLine(cells, layout, cells[Notes], out);
    if (row.repeats != Repeats::Yes) return;
    // repeatFrom is the first game that repeats, and period is the length of the cycle: with 41
    // and 10 the warning says that game 41 starts where game 31 did.
    std::string warning = format(
        "warning: game %lld starts where game %lld did: from there on the run repeats "
        "a cycle of %s",
        row.repeatFrom, row.repeatFrom - row.period, counted(row.period, "game").c_str());
    std::fprintf(out, "%*s%s\n", indentOf(layout), "", warning.c_str());
}

void printTextGame(const TextLayout& layout, long long game, int scoreA, int scoreB,
                   std::FILE* out) {
    // A score that was never passed to fitTextScores is still printed whole, because printf widths
    // are minimums, but it breaks the alignment.
    std::fprintf(out, "%*sgame %*lld: %*d %*d\n", indentOf(layout), "", layout.gameWidth, game,
                 layout.scoreWidth, scoreA, layout.scoreWidth, scoreB);
}

void printTextReplay(const TextLayout& layout, const std::string& outcome, std::FILE* out) {
    std::fprintf(out, "%*s", indentOf(layout), "");
    putText(outcome + "\n", out);
}

void printLeagueText(const LeagueSummary& league, bool verify, std::FILE* out) {
    putText(leagueName(league) + ": " + counted(league.logs, "log") + ", " +
                counted(league.games, "finished game") + "\n",
            out);
    // Row 0 holds the heads, so the measuring and printing loops below treat them like any other
    // row. leagueRowOf turns each league row into a run row, which lets runCells serve both
    // tables.
    std::vector<std::array<std::string, RunColumns>> rows(league.rows.size() + 1);
    for (int c = 0; c < RunColumns; c++) rows[0][c] = runColumnHeads[c];
    for (size_t i = 0; i < league.rows.size(); i++)
        runCells(leagueRowOf(league, league.rows[i], verify), ReportForm::Text, rows[i + 1].data());
    // Columns before NameA keep width 0 and are skipped when printing.
    int widths[RunColumns] = {};
    for (int c = NameA; c < TextRunColumns; c++)
        for (const auto& row : rows) widths[c] = std::max(widths[c], (int)row[c].size());
    for (const auto& row : rows)  // without the run and start columns
        putText(tableLine(row.data() + NameA, widths + NameA, runColumnLeft + NameA,
                          TextRunColumns - NameA, ""),
                out);
    for (const std::string& p : league.problems) putText("  " + p + "\n", out);
    // The list may be partial: moreProblems counts those that are not in it.
    if (league.moreProblems > 0)
        std::fprintf(out, "  %s more\n", counted(league.moreProblems, "problem").c_str());
    if (verify) std::fprintf(out, "  replay: %s\n", replayCounts(league.replays, "game").c_str());
}

void printPairs(const PairTable& table, bool histograms, std::FILE* out) {
    if (table.pairs.empty()) return;
    std::vector<std::array<std::string, PairColumns>> rows(table.pairs.size() + 1);
    for (int c = 0; c < PairColumns; c++) rows[0][c] = pairColumnHeads[c];
    for (size_t i = 0; i < table.pairs.size(); i++)
        pairCells(table.pairs[i], ReportForm::Text, rows[i + 1].data());
    // The heads are row 0 here too, so no column is narrower than its head.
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
        putText(tableLine(row.data(), widths, pairColumnLeft, PairColumns, ""), out);
    bool shown = false;
    for (const PairSummary& pair : table.pairs) {
        // Pairs with fewer than 20 distinct games get neither a histogram nor the hint.
        if (pair.differences.count < 20) continue;
        if (histograms)
            printHistogram(pair, out);
        else if (!shown)
            std::fputs("\nThe histograms of the point differences: tarnstat -v.\n", out);
        // Keeps the hint about -v to one line however many pairs qualify.
        shown = true;
    }
}

// One line of a histogram. The count may be 0, since gaps between used buckets are kept.
struct Bucket {
    std::string label;
    long long count;
};

// Bucket k of a step: 0 alone, then 1..step, step+1..2*step, ... on either side.
static int bucketOf(int difference, int step) {
    // Rounds away from zero, so that 0 keeps a bucket to itself. With step 5, a difference of 5
    // gives 9 / 5 = 1 and 6 gives 10 / 5 = 2; -6 is negated first and gives -2, the mirror image.
    if (difference > 0) return (difference + step - 1) / step;
    if (difference < 0) return -((-difference + step - 1) / step);
    return 0;
}

static std::string bucketLabel(int k, int step) {
    if (k == 0) return "0";
    int m = k < 0 ? -k : k;
    // For k = 3 and step 5 the ends are 11 and 15, labelled "11..15", or "-15..-11" for k = -3.
    // The far end is cut at MaxNormalDifference, which the last bucket could otherwise pass.
    int nearEnd = (m - 1) * step + 1, farEnd = std::min(m * step, MaxNormalDifference);
    const char* sign = k < 0 ? "-" : "";
    // Happens with step 1, or when the cut leaves a single value.
    if (nearEnd == farEnd) return format("%s%d", sign, farEnd);
    return k < 0 ? format("-%d..-%d", farEnd, nearEnd) : format("%d..%d", nearEnd, farEnd);
}

// The buckets from the lowest to the highest one used, in steps of 1, 2, 5 or 10 (the
// smallest that needs at most ten a side), and the counts beyond a normal deal's range.
static std::vector<Bucket> histogramBuckets(const Differences& d) {
    int largest = 0, step = 1;
    // Entry i of exact counts the difference i - MaxNormalDifference, so the middle entry is a
    // tie.
    for (int i = 0; i <= 2 * MaxNormalDifference; i++)
        if (d.exact[i] > 0) largest = std::max(largest, std::abs(i - MaxNormalDifference));
    for (int s : {1, 2, 5, 10}) {
        step = s;
        // A largest difference of 37 needs 37, 19 and then 8 buckets a side for steps 1, 2 and 5,
        // so the step is 5.
        if ((largest + s - 1) / s <= 10) break;
    }
    // Holds k from -10 to 10, shifted by 10. As 10 is the coarsest step, MaxNormalDifference must
    // not exceed 100, or the index could leave the array.
    long long counts[21] = {};
    // The bounds start crossed, so that when no exact difference was counted the loop that makes
    // the buckets adds none.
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
    // Empty buckets between the lowest and the highest are kept, so that the scale has no hidden
    // gaps.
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
    putText("\nPoint difference, " + pair.first + " minus " + pair.second + ", " +
                counted(pair.cards, "card") + ", " +
                counted(pair.differences.count, "distinct game") +
                " (60 marks for the largest bucket):\n",
            out);
    for (const Bucket& b : buckets) {
        // Half the largest count gets 30 marks. A count of 1 against 500 would round to 0 and is
        // raised to 1, so that a used bucket always shows. When every count is 0 the first branch
        // avoids dividing by zero.
        long long bar =
            b.count == 0 ? 0 : std::max(1LL, std::llround(60.0 * (double)b.count / (double)most));
        std::string line = format("%*s  %*lld", labelWidth, b.label.c_str(), countWidth, b.count);
        // Without a bar nothing is added, so the line has no trailing blanks.
        if (bar > 0) line += "  " + std::string((size_t)bar, '#');
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void printReplaySummary(const ReplayCounts& replays, std::FILE* out) {
    std::fprintf(out, "\nReplay: %s\n", replayCounts(replays, "run").c_str());
}

}  // namespace tarn
