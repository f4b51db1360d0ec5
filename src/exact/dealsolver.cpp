#include "exact/dealsolver.h"

#include <algorithm>
#include <climits>

#include "exact/dealstate.h"
#include "exact/handpattern.h"
#include "exact/statetable.h"
#include "exact/zerosum.h"

namespace tarn {

namespace {

// A state to gain points in the form it is solved in: the smaller pattern of the two views
// and the sign that turns its value into the asked side's. Known is set when the value needs
// no table: the last turn, or the same state from both sides.
struct Canonical {
    std::uint64_t pattern;
    double flip;
    bool known;
    double value;
};

Canonical canonical(const DealTable& table, int cardsLeft, std::uint64_t pattern, int ties) {
    const std::uint64_t swapped = swapSides(pattern);
    if (swapped == pattern) return {pattern, 1, true, 0};
    Canonical c{pattern, 1, false, 0};
    if (swapped < pattern) c = {swapped, -1, false, 0};
    if (cardsLeft == 1) {
        c.known = true;
        c.value = c.flip * lastGain(c.pattern, stakeOf(table, 1, ties));
    }
    return c;
}

double tableValue(DealTable& table, int cardsLeft, const Canonical& c, int ties, std::uint64_t key);

// Fills matrix (rows.count x cols.count, stride Suitsize) with the points for the first side
// of each pair of lines played at this state (cardsLeft above 1). Every child is put in its
// solved form first and its slot fetched, so that the misses in the cache overlap; then the
// values are read, the children not met yet solved on the way.
void fillPointsMatrix(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties,
                      const Lines& rows, const Lines& cols, double* matrix) {
    const int stake = stakeOf(table, cardsLeft, ties);
    Canonical children[Suitsize * Suitsize];
    std::uint64_t keys[Suitsize * Suitsize];
    const DealLevel& below = table.levels[cardsLeft - 1];
    forEachPlay(pattern, rows, cols, [&](int i, int j, int a, int b, std::uint64_t next) {
        const int nextTies = a == b ? ties + 1 : 0;
        Canonical& c = children[i * Suitsize + j];
        c = canonical(table, cardsLeft - 1, next, nextTies);
        if (c.known) return;
        keys[i * Suitsize + j] = handsKey(c.pattern, nextTies);
        prefetchSlot(below.slots, keys[i * Suitsize + j]);
    });
    for (int i = 0; i < rows.count; ++i)
        for (int j = 0; j < cols.count; ++j) {
            const int a = rows.position[i], b = cols.position[j];
            const Canonical& c = children[i * Suitsize + j];
            const double v = c.known ? c.value
                                     : tableValue(table, cardsLeft - 1, c, a == b ? ties + 1 : 0,
                                                  keys[i * Suitsize + j]);
            matrix[i * Suitsize + j] = turnGain(a, b, stake) + v;
        }
}

// Solves the state's matrix game; false if the solution failed its check.
bool solveState(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead,
                Lines* rows, Lines* cols, double* matrix, double* rowMix, double* colMix,
                double* value) {
    linesOf(pattern, FirstOnly, rows);
    linesOf(pattern, SecondOnly, cols);
    if (cardsLeft == 1)
        fillLastMatrix(table, ties, lead, *rows, *cols, matrix);
    else if (table.objective == DealObjective::Win)
        fillWinMatrix(table, cardsLeft, pattern, ties, lead, *rows, *cols, matrix);
    else
        fillPointsMatrix(table, cardsLeft, pattern, ties, *rows, *cols, matrix);
    ++table.solves;
    return solveZeroSumGame(rows->count, cols->count, matrix, Suitsize, rowMix, colMix, value) ==
           ZeroSumStatus::Solved;
}

// The points for the asked side of a state not known without the table (c.known false), from
// the table or solved now and kept; cardsLeft cards each, ties the ties just before, key the
// state's (handsKey).
double tableValue(DealTable& table, int cardsLeft, const Canonical& c, int ties,
                  std::uint64_t key) {
    DealLevel& level = table.levels[cardsLeft];
    makeRoom(level);
    const std::size_t slot = probe(level.slots, key);
    if (level.slots[slot].key == key) return c.flip * level.slots[slot].value;

    Lines rows, cols;
    double matrix[Suitsize * Suitsize], rowMix[Suitsize], colMix[Suitsize], value = 0;
    if (!solveState(table, cardsLeft, c.pattern, ties, 0, &rows, &cols, matrix, rowMix, colMix,
                    &value))
        table.failed = true;
    // The children live on the next level down, so the slot found above is still free.
    level.slots[slot] = {key, value};
    ++level.used;
    return c.flip * value;
}

// The pattern of two hands and the position of every card in it; false if a hand holds a
// card twice.
bool patternOf(int cards, const int* first, const int* second, std::uint64_t* pattern, int* firstAt,
               int* secondAt) {
    int a[Suitsize], b[Suitsize], ia[Suitsize], ib[Suitsize];
    for (int i = 0; i < cards; ++i) ia[i] = ib[i] = i;
    std::sort(ia, ia + cards, [&](int x, int y) { return first[x] < first[y]; });
    std::sort(ib, ib + cards, [&](int x, int y) { return second[x] < second[y]; });
    for (int i = 0; i < cards; ++i) a[i] = first[ia[i]], b[i] = second[ib[i]];
    for (int i = 1; i < cards; ++i)
        if (a[i] == a[i - 1] || b[i] == b[i - 1]) return false;
    std::uint64_t p = 0;
    int x = 0, y = 0, at = 0;
    while (x < cards || y < cards) {
        std::uint64_t s;
        if (y == cards || (x < cards && a[x] < b[y])) {
            s = FirstOnly;
            firstAt[ia[x++]] = at;
        } else if (x == cards || b[y] < a[x]) {
            s = SecondOnly;
            secondAt[ib[y++]] = at;
        } else {
            s = Both;
            firstAt[ia[x++]] = at;
            secondAt[ib[y++]] = at;
        }
        p |= s << (2 * at++);
    }
    *pattern = p;
    return true;
}

// The number of ties in a row before turn that leave carry on its stake, or -1.
int tiesFor(const DealTable& table, int turn, int carry) {
    for (int r = 0; r <= turn; ++r)
        if (table.carried[turn][r] == carry) return r;
    return -1;
}

}  // namespace

void fillLastMatrix(const DealTable& table, int ties, int lead, const Lines& rows,
                    const Lines& cols, double* matrix) {
    const int stake = stakeOf(table, 1, ties);
    const bool win = table.objective == DealObjective::Win;
    for (int i = 0; i < rows.count; ++i)
        for (int j = 0; j < cols.count; ++j) {
            const int gain = turnGain(rows.position[i], cols.position[j], stake);
            matrix[i * Suitsize + j] = win ? sign(lead + gain) : gain;
        }
}

long long dealStates(const DealTable& table) {
    long long n = 0;
    for (const DealLevel& level : table.levels) n += static_cast<long long>(level.used);
    for (const DealWinLevel& level : table.win) n += static_cast<long long>(level.states);
    return n;
}

double dealTableBytes(const DealTable& table) {
    double bytes = 0;
    for (const DealLevel& level : table.levels)
        bytes += double(level.slots.capacity()) * sizeof(DealSlot);
    for (const DealWinLevel& level : table.win)
        bytes += double(level.slots.capacity()) * sizeof(DealHands) +
                 double(level.leads.capacity()) * sizeof(std::int8_t) +
                 double(level.values.capacity()) * sizeof(double);
    return bytes;
}

DealStatus solveDeal(const DealPosition& position, DealObjective objective, DealTable* table,
                     double* value) {
    const int n = position.cards;
    if (n < 1 || n > Suitsize || position.carry < 0) return DealStatus::BadPosition;
    long long total = position.carry;
    for (int t = 0; t < n; ++t) {
        if (position.stakes[t] < 1) return DealStatus::BadPosition;
        total += position.stakes[t];
    }
    if (total > (objective == DealObjective::Win ? DealWinMaxTotal : DealPointsMaxTotal))
        return DealStatus::BadPosition;
    *table = DealTable();
    table->objective = objective;
    table->cards = n;
    for (int t = 0; t < n; ++t) table->stakes[t] = position.stakes[t];
    table->stakes[0] += position.carry;
    for (int t = 0; t < n; ++t)
        for (int r = 1; r <= t; ++r)
            table->carried[t][r] = table->carried[t - 1][r - 1] + table->stakes[t - 1];
    for (int t = n - 1; t >= 0; --t)
        table->stillToCome[t] = table->stillToCome[t + 1] + table->stakes[t];
    DealTurnSolution root;
    // The starting carry is in the first stake now: none is left on top of it.
    const DealStatus status =
        solveDealTurn(table, n, position.first, position.second, 0, position.lead, &root);
    *value = root.value;
    return status;
}

DealStatus solveDealTurn(DealTable* table, int cardsLeft, const int* first, const int* second,
                         int carry, int lead, DealTurnSolution* out) {
    if (cardsLeft < 1 || cardsLeft > table->cards) return DealStatus::BadPosition;
    const int turn = table->cards - cardsLeft;
    const int ties = tiesFor(*table, turn, carry);
    if (ties < 0) return DealStatus::BadPosition;
    if (table->objective == DealObjective::Points) lead = 0;
    if (lead > DealWinMaxTotal || -lead > DealWinMaxTotal) return DealStatus::BadPosition;
    std::uint64_t pattern;
    int firstAt[Suitsize], secondAt[Suitsize];
    if (!patternOf(cardsLeft, first, second, &pattern, firstAt, secondAt))
        return DealStatus::BadPosition;

    Lines rows, cols;
    double matrix[Suitsize * Suitsize], rowMix[Suitsize], colMix[Suitsize], value = 0;
    const bool solved = solveState(*table, cardsLeft, pattern, ties, lead, &rows, &cols, matrix,
                                   rowMix, colMix, &value);
    if (!solved || table->failed) return DealStatus::Unsolvable;
    *out = DealTurnSolution();
    out->value = value;
    for (int c = 0; c < cardsLeft; ++c) {
        // A card belongs to the last line that starts at or below its position.
        int i = 0;
        while (i + 1 < rows.count && rows.position[i + 1] <= firstAt[c]) ++i;
        double v = 0;
        for (int j = 0; j < cols.count; ++j) v += matrix[i * Suitsize + j] * colMix[j];
        out->firstCardValue[c] = v;
        if (rows.position[i] == firstAt[c]) out->firstMix[c] = rowMix[i];
        int j = 0;
        while (j + 1 < cols.count && cols.position[j + 1] <= secondAt[c]) ++j;
        double w = 0;
        for (int k = 0; k < rows.count; ++k) w += rowMix[k] * matrix[k * Suitsize + j];
        out->secondCardValue[c] = -w;
        if (cols.position[j] == secondAt[c]) out->secondMix[c] = colMix[j];
    }
    return DealStatus::Solved;
}

}  // namespace tarn
