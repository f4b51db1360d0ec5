#include "plthink.h"

#include <cstdio>
#include <cstring>

#include "options.h"
#include "solvei.h"
#include "tarn.h"

ThinkStrategyFactory thinkFactory;

namespace {
struct Variant {
    const char* name;
    int lookahead, statval, tieAward;
};
const Variant variants[] = {
    {"t000", 0, 0, 0}, {"t001", 0, 0, 1}, {"t010", 0, 1, 0},
    {"t100", 1, 0, 0}, {"t101", 1, 0, 1}, {"t200", 2, 0, 0},
};
}  // namespace

Strategy* ThinkStrategyFactory::create(const char* name) {
    for (const Variant& v : variants)
        if (equalsIgnoreCase(name, v.name))
            return new ThinkStrategy(name, v.lookahead, v.statval, v.tieAward);
    return nullptr;
}

void ThinkStrategyFactory::printHelp() {
    std::fputs("t<0-2><0-1><0-1>: Think: play using approximate payoff matrix\n", stderr);
    std::fputs("  Not all combinations are valid; currently supporting\n", stderr);
    std::fputs("  t000, t001, t010, t100, t101, t200\n", stderr);
}

// Solves the turn's game and samples the row strategy; the last card takes whatever
// probability is left, so its own probability is never subtracted.
int ThinkStrategy::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    if (cardsLeft == 1) return myHand[0];
    double* rowStrategy = allocDoubles(cardsLeft);
    double* colStrategy = allocDoubles(cardsLeft);
    evaluatePosition(cardsLeft, myHand, otherHand, deck, lookahead, statval, tieAward, rowStrategy,
                     colStrategy);
    if (verbose) {
        for (int i = 0; i < cardsLeft; i++) std::printf("%5.2f ", rowStrategy[i]);
        std::printf("\n");
        for (int i = 0; i < cardsLeft; i++) std::printf("%5.2f ", colStrategy[i]);
        std::printf("\n");
    }
    double r = uniformRandom();
    int i = 0;
    for (; i < cardsLeft - 1; i++) {
        r = r - rowStrategy[i];
        if (r <= 0) break;
    }
    freeArray(rowStrategy);
    freeArray(colStrategy);
    return myHand[i];
}

// Stakes typed into a preset deal are not range-checked: sums of them wrap, as in the engine.
static int addWrapping(int x, int y) {
    return (int)((unsigned)x + (unsigned)y);
}

int handOrder(int size, const int* myHand, const int* otherHand) {
    for (int k = size - 1; k >= 0; k--)
        if (myHand[k] != otherHand[k]) return myHand[k] > otherHand[k] ? 1 : -1;
    return 0;
}

namespace {
// The position and variant that every cell of one payoff matrix shares, with the work
// arrays that the cells reuse.
struct CellContext {
    int size;
    const int *myHand, *otherHand, *deck;
    int lookahead, statval, tieAward;
    int order;                            // handOrder of the full hands, 0 unless tieAward is 1
    int *ownRest, *otherRest, *workDeck;  // size - 1, size - 1 and size ints
};
}  // namespace

// Entry [i][j]: this turn's stake won or lost (a tie carries it onto the next stake card of
// the work deck), plus the value of the sub-game or a leaf estimate of the rest.
static double cellPayoff(const CellContext& x, int i, int j) {
    int size = x.size, n = size - 1;
    std::memcpy(x.workDeck, x.deck, sizeof(int) * (size_t)size);
    int stake = x.workDeck[size - 1];
    int mine = x.myHand[i], other = x.otherHand[j];
    double entry = 0;
    if (mine < other) entry = -stake;
    if (mine > other) entry = +stake;
    if (mine == other) x.workDeck[size - 2] = addWrapping(x.workDeck[size - 2], stake);
    copyWithout(x.myHand, size, i, x.ownRest);
    copyWithout(x.otherHand, size, j, x.otherRest);
    if (x.lookahead == 1 && size == 3) {
        double* subRow = allocDoubles(n);
        double* subCol = allocDoubles(n);
        entry += evaluatePosition(n, x.ownRest, x.otherRest, x.workDeck, x.lookahead + 1, x.statval,
                                  x.tieAward, subRow, subCol);
        freeArray(subRow);
        freeArray(subCol);
    } else if (x.statval == 0) {
        if (x.tieAward == 1 && mine == other) {
            entry = x.order * stake;
            if (x.order != 0) x.workDeck[size - 2] = addWrapping(x.workDeck[size - 2], -stake);
        }
        entry = pairwiseEstimate(n, x.ownRest, x.otherRest, x.workDeck) + entry;
    } else {
        check(x.statval == 1, "statval == 1", "plthink", 473);
        entry = greedyEstimate(n, x.ownRest, x.otherRest, x.workDeck) + entry;
    }
    return entry;
}

void buildPayoffMatrixReference(int size, const int* myHand, const int* otherHand, const int* deck,
                                int lookahead, int statval, int tieAward, double* const* matrix) {
    CellContext x{size,     myHand, otherHand, deck,    lookahead, statval,
                  tieAward, 0,      nullptr,   nullptr, nullptr};
    x.order = tieAward == 1 ? handOrder(size, myHand, otherHand) : 0;
    x.ownRest = allocInts(size - 1);
    x.otherRest = allocInts(size - 1);
    x.workDeck = allocInts(size);
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) matrix[i][j] = cellPayoff(x, i, j);
    freeArray(x.ownRest);
    freeArray(x.otherRest);
    freeArray(x.workDeck);
}

namespace {
// The cells of one fast build share these: the position, the variant and the integers
// that the straightforward build recomputes in every cell.
struct FastContext {
    int size, n;  // cards now, and after this turn
    const int *myHand, *otherHand;
    int stake;  // this turn's stake, deck[size - 1]
    int order;  // handOrder of the full hands, 0 unless tieAward is 1
    int tieAward;
    int rest;     // wrapped sum of deck[0 .. size - 2]
    int carried;  // rest with this turn's stake carried onto it
};
}  // namespace

static int compareCards(int x, int y) {
    return (x > y) - (x < y);
}

// This turn's stake won or lost, as the straightforward cell computes it; on a tie sets
// *total to the stake sum that the continuation sees (carried unless credited by order).
static double immediatePayoff(const FastContext& x, int mine, int other, bool creditTie,
                              int* total) {
    int stake = x.stake;
    double entry = 0;
    *total = x.rest;
    if (mine < other) entry = -stake;
    if (mine > other) entry = +stake;
    if (mine == other) {
        *total = x.carried;
        if (creditTie && x.tieAward == 1) {
            entry = x.order * stake;
            if (x.order != 0) *total = x.rest;
        }
    }
    return entry;
}

// Pairwise cells in O(size^2): the reduced difference of cell (i, j) is the full-hand sum
// of compareCards less row i's and column j's shares, plus the removed pair's own term.
static void buildPairwise(const FastContext& x, double* const* matrix) {
    int size = x.size;
    int* rowShare = allocInts(size);
    int* colShare = allocInts(size);
    int all = 0;
    for (int k = 0; k < size; k++) rowShare[k] = colShare[k] = 0;
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) {
            int c = compareCards(x.myHand[i], x.otherHand[j]);
            rowShare[i] += c;
            colShare[j] += c;
            all += c;
        }
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) {
            int mine = x.myHand[i], other = x.otherHand[j], total = 0;
            double entry = immediatePayoff(x, mine, other, true, &total);
            int difference = all - rowShare[i] - colShare[j] + compareCards(mine, other);
            matrix[i][j] = pairShare(difference, x.n, total) + entry;
        }
    freeArray(rowShare);
    freeArray(colShare);
}

// The stakes after this turn, sorted ascending; with carry the tied stake is added first.
static int* sortedStakes(const int* deck, int n, int stake, bool carry) {
    int* stakes = allocInts(n);
    std::memcpy(stakes, deck, sizeof(int) * (size_t)n);
    if (carry) stakes[n - 1] = addWrapping(stakes[n - 1], stake);
    bubbleSort(n, stakes);
    return stakes;
}

// Greedy cells: the sorted stakes are one array for untied cells and one for tied cells,
// sorted once; each cell is then one walk over its reduced hands.
static void buildGreedy(const FastContext& x, const int* deck, double* const* matrix) {
    int size = x.size, n = x.n;
    int* plain = sortedStakes(deck, n, x.stake, false);
    int* carried = sortedStakes(deck, n, x.stake, true);
    int* ownRest = allocInts(n);
    int* otherRests = allocInts(size * n);  // row j: otherHand without card j
    for (int j = 0; j < size; j++) copyWithout(x.otherHand, size, j, otherRests + j * n);
    for (int i = 0; i < size; i++) {
        copyWithout(x.myHand, size, i, ownRest);
        for (int j = 0; j < size; j++) {
            int mine = x.myHand[i], other = x.otherHand[j], total = 0;
            double entry = immediatePayoff(x, mine, other, false, &total);
            const int* stakes = mine == other ? carried : plain;
            matrix[i][j] = greedyWalk(n, ownRest, otherRests + j * n, stakes) + entry;
        }
    }
    freeArray(plain);
    freeArray(carried);
    freeArray(ownRest);
    freeArray(otherRests);
}

void buildPayoffMatrix(int size, const int* myHand, const int* otherHand, const int* deck,
                       int lookahead, int statval, int tieAward, double* const* matrix) {
    if ((lookahead == 1 && size == 3) || (statval != 0 && statval != 1)) {
        // Sub-games, and the check of an unknown estimate, take the straightforward path.
        buildPayoffMatrixReference(size, myHand, otherHand, deck, lookahead, statval, tieAward,
                                   matrix);
        return;
    }
    FastContext x{size, size - 1, myHand, otherHand, deck[size - 1], 0, tieAward, 0, 0};
    x.order = tieAward == 1 ? handOrder(size, myHand, otherHand) : 0;
    for (int k = 0; k < size - 1; k++) x.rest = addWrapping(x.rest, deck[k]);
    x.carried = addWrapping(x.rest, x.stake);
    if (statval == 0)
        buildPairwise(x, matrix);
    else
        buildGreedy(x, deck, matrix);
}

double evaluatePosition(int size, const int* myHand, const int* otherHand, const int* deck,
                        int lookahead, int statval, int tieAward, double* rowStrategy,
                        double* colStrategy) {
    check(size > 1, "size > 1", "plthink", 409);
    double** matrix = (double**)checkedAlloc((long)size * (long)sizeof(double*));
    for (int i = 0; i < size; i++) matrix[i] = allocDoubles(size);
    buildPayoffMatrix(size, myHand, otherHand, deck, lookahead, statval, tieAward, matrix);
    double value = solveMatrixGame(size, size, matrix, rowStrategy, colStrategy);
    for (int i = 0; i < size; i++) freeArray(matrix[i]);
    freeArray(matrix);
    return value;
}

void copyWithout(const int* src, int size, int skip, int* dst) {
    check(skip < size, "skip < size", "plthink", 576);
    for (int k = 0; k < skip; k++) dst[k] = src[k];
    for (int k = skip + 1; k < size; k++) dst[k - 1] = src[k];
}

double pairShare(int difference, int n, int total) {
    return (double)difference / (double)(n * n) * total;
}

double pairwiseEstimate(int n, const int* mine, const int* other, const int* stakes) {
    int wins = 0, losses = 0;
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) {
            if (mine[x] > other[y]) wins++;
            if (mine[x] < other[y]) losses++;
        }
    int total = 0;
    for (int k = 0; k < n; k++) total = addWrapping(total, stakes[k]);
    return pairShare(wins - losses, n, total);
}

void bubbleSort(int n, int* stakes) {
    for (int pass = n - 1; pass >= 1; pass--)
        for (int k = 0; k < pass; k++)
            if (stakes[k + 1] < stakes[k]) {
                int swap = stakes[k];
                stakes[k] = stakes[k + 1];
                stakes[k + 1] = swap;
            }
}

int greedyWalk(int n, const int* mine, const int* other, const int* stakes) {
    int s = 0, a = n - 1, b = n - 1;
    for (int k = n - 1; k >= 0; k--) {
        int d = mine[a] - other[b];
        if (d == 0) {
            // Equal tops: the first difference further down decides who can win this stake.
            int x = a - 1, y = b - 1;
            while (x >= 0 && y >= 0 && mine[x] == other[y]) {
                x--;
                y--;
            }
            if (x < 0 && y < 0) break;
            d = x < 0 ? -1 : y < 0 ? 1 : mine[x] - other[y];
        }
        if (d > 0) {
            s = addWrapping(s, stakes[k]);  // the own top card is spent; the other's stays
            a--;
        } else if (d < 0) {
            s = addWrapping(s, -stakes[k]);
            b--;
        }
    }
    return s;
}

int greedyEstimate(int n, const int* mine, const int* other, int* stakes) {
    bubbleSort(n, stakes);
    return greedyWalk(n, mine, other, stakes);
}
