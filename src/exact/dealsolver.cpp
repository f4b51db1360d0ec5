#include "exact/dealsolver.h"

#include <algorithm>

#include "exact/zerosum.h"

namespace tarn {

namespace {

// A state's hands as a sequence of symbols from the lowest value up, two bits each, the
// lowest value in the lowest bits; 0 ends the sequence.
constexpr std::uint64_t FirstOnly = 1, SecondOnly = 2, Both = 3;
constexpr int CarryShift = 52, LeadShift = 56, LeadBias = 128;
constexpr std::uint64_t LowBits = 0x5555555555555555ull;

inline std::uint64_t symbolAt(std::uint64_t pattern, int p) {
    return (pattern >> (2 * p)) & 3;
}

inline std::uint64_t removeSymbol(std::uint64_t pattern, int p) {
    const std::uint64_t low = pattern & ((std::uint64_t{1} << (2 * p)) - 1);
    return low | ((pattern >> (2 * p + 2)) << (2 * p));
}

inline std::uint64_t setSymbol(std::uint64_t pattern, int p, std::uint64_t symbol) {
    return pattern ^ ((symbolAt(pattern, p) ^ symbol) << (2 * p));
}

// The same hands seen from the other side: first-only and second-only trade places.
inline std::uint64_t swapSides(std::uint64_t pattern) {
    return ((pattern & LowBits) << 1) | ((pattern >> 1) & LowBits);
}

// The pattern after the first side plays its card at position a and the second side its
// card at position b (a == b: the tie of a value both hold).
std::uint64_t afterPlay(std::uint64_t pattern, int a, int b) {
    if (a == b) return removeSymbol(pattern, a);
    // Change the higher position first so the lower one keeps its place.
    const int high = std::max(a, b), low = std::min(a, b);
    for (int p : {high, low}) {
        const std::uint64_t s = symbolAt(pattern, p);
        const bool mine = p == a;
        if (s == Both)
            pattern = setSymbol(pattern, p, mine ? SecondOnly : FirstOnly);
        else
            pattern = removeSymbol(pattern, p);
    }
    return pattern;
}

inline int sign(int x) {
    return (x > 0) - (x < 0);
}

// The lines of one side's matrix: the position of each class of equivalent cards (a run of
// cards only this side holds, or a value both hold) and how many cards it has.
struct Lines {
    int count = 0;
    int position[Suitsize];
    int size[Suitsize];
};

void linesOf(std::uint64_t pattern, std::uint64_t own, Lines* lines) {
    lines->count = 0;
    std::uint64_t previous = 0;
    for (int p = 0; p < 2 * Suitsize; ++p) {
        const std::uint64_t s = symbolAt(pattern, p);
        if (s == 0) break;
        if (s == own && previous == own)
            ++lines->size[lines->count - 1];
        else if (s == own || s == Both) {
            lines->position[lines->count] = p;
            lines->size[lines->count] = 1;
            ++lines->count;
        }
        previous = s;
    }
}

double stateValue(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead);

// Fills matrix (rows.count x cols.count, stride Suitsize) with the value for the first side
// of each pair of lines played at this state.
void fillMatrix(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead,
                const Lines& rows, const Lines& cols, double* matrix) {
    const int turn = table.cards - cardsLeft;
    const int stake = table.stakes[turn] + table.carried[turn][ties];
    const bool win = table.objective == DealObjective::Win;
    for (int i = 0; i < rows.count; ++i)
        for (int j = 0; j < cols.count; ++j) {
            const int a = rows.position[i], b = cols.position[j];
            const int gain = a > b ? stake : a < b ? -stake : 0;
            double entry;
            if (cardsLeft == 1)
                entry = win ? sign(lead + gain) : gain;
            else {
                const std::uint64_t next = afterPlay(pattern, a, b);
                const int nextTies = a == b ? ties + 1 : 0;
                entry = win ? stateValue(table, cardsLeft - 1, next, nextTies, lead + gain)
                            : gain + stateValue(table, cardsLeft - 1, next, nextTies, 0);
            }
            matrix[i * Suitsize + j] = entry;
        }
}

// Solves the state's matrix game; false if the solution failed its check.
bool solveState(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead,
                Lines* rows, Lines* cols, double* matrix, double* rowMix, double* colMix,
                double* value) {
    linesOf(pattern, FirstOnly, rows);
    linesOf(pattern, SecondOnly, cols);
    fillMatrix(table, cardsLeft, pattern, ties, lead, *rows, *cols, matrix);
    ++table.solves;
    return solveZeroSumGame(rows->count, cols->count, matrix, Suitsize, rowMix, colMix, value) ==
           ZeroSumStatus::Solved;
}

std::size_t slotOf(const DealLevel& level, std::uint64_t key) {
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    const std::size_t mask = level.keys.size() - 1;
    std::size_t slot = h & mask;
    while (level.keys[slot] != 0 && level.keys[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

void grow(DealLevel& level) {
    std::vector<std::uint64_t> keys;
    std::vector<double> values;
    keys.swap(level.keys);
    values.swap(level.values);
    const std::size_t size = keys.empty() ? 64 : 2 * keys.size();
    level.keys.assign(size, 0);
    level.values.assign(size, 0);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != 0) {
            const std::size_t slot = slotOf(level, keys[i]);
            level.keys[slot] = keys[i];
            level.values[slot] = values[i];
        }
}

// The value for the first side of the state with cardsLeft cards each (at least 1), the
// hands' pattern, ties: the number of ties just before this turn, and the first side's lead
// (win objective; 0 for points).
double stateValue(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead) {
    const int turn = table.cards - cardsLeft;
    if (table.objective == DealObjective::Win) {
        const int open = table.carried[turn][ties] + table.stillToCome[turn];
        if (lead > open || -lead > open) return sign(lead);
    }
    // Solve each state in the form whose pattern is the smaller of the two views.
    const std::uint64_t swapped = swapSides(pattern);
    const bool mirrored = swapped == pattern;
    if (mirrored && lead == 0) return 0;  // the same state from both sides
    double flip = 1;
    if (swapped < pattern || (mirrored && lead < 0)) {
        pattern = swapped;
        lead = -lead;
        flip = -1;
    }
    if (cardsLeft == 1) {
        // One card each: the pattern is both holding one value, or one value each.
        const int stake = table.stakes[turn] + table.carried[turn][ties];
        const int gain = symbolAt(pattern, 0) == Both        ? 0
                         : symbolAt(pattern, 0) == FirstOnly ? -stake
                                                             : stake;
        return flip * (table.objective == DealObjective::Win ? sign(lead + gain) : gain);
    }
    const std::uint64_t key = pattern | (std::uint64_t(ties) << CarryShift) |
                              (std::uint64_t(lead + LeadBias) << LeadShift);
    DealLevel& level = table.levels[cardsLeft];
    if (level.keys.empty()) grow(level);
    std::size_t slot = slotOf(level, key);
    if (level.keys[slot] == key) return flip * level.values[slot];

    Lines rows, cols;
    double matrix[Suitsize * Suitsize], rowMix[Suitsize], colMix[Suitsize], value = 0;
    if (!solveState(table, cardsLeft, pattern, ties, lead, &rows, &cols, matrix, rowMix, colMix,
                    &value))
        table.failed = true;
    // The children live on the next level down, so the slot found above is still free.
    if (2 * (level.used + 1) > level.keys.size()) {
        grow(level);
        slot = slotOf(level, key);
    }
    level.keys[slot] = key;
    level.values[slot] = value;
    ++level.used;
    return flip * value;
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

long long dealStates(const DealTable& table) {
    long long n = 0;
    for (const DealLevel& level : table.levels) n += static_cast<long long>(level.used);
    return n;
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
    if (total > (objective == DealObjective::Win ? DealWinMaxTotal : 1000000))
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
