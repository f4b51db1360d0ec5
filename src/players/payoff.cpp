#include "players/payoff.h"

#include <algorithm>
#include <cstring>

#include "base/base.h"
#include "players/matrixgame.h"

namespace tarn {

// The payoff matrix's internal checks, with their fixed report texts.
constexpr CheckSite KnownEstimate = {"statval == 1", "plthink", 473};
constexpr CheckSite SizeAboveOne = {"size > 1", "plthink", 409};
constexpr CheckSite SkipBelowSize = {"skip < size", "plthink", 576};

int handOrder(int size, const int* myHand, const int* otherHand) {
    for (int k = size - 1; k >= 0; k--)
        if (myHand[k] != otherHand[k]) return myHand[k] > otherHand[k] ? 1 : -1;
    return 0;
}

namespace {
// The position and variant that every cell of one payoff matrix shares, with the work
// arrays that the cells reuse (size - 1, size - 1 and size ints used).
struct CellContext {
    int size;
    const int *myHand, *otherHand, *deck;
    ThinkVariant variant;
    int order;  // handOrder of the full hands, 0 unless tieAward
    int ownRest[Suitsize], otherRest[Suitsize], workDeck[Suitsize];
};
}  // namespace

// Entry [i][j]: this turn's stake won or lost (a tie carries it onto the next stake card of
// the work deck), plus the value of the sub-game or a leaf estimate of the rest.
static double cellPayoff(CellContext& x, int i, int j) {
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
    if (x.variant.lookahead == 1 && size == 3) {
        double subRow[Suitsize], subCol[Suitsize];
        ThinkVariant next = x.variant;
        next.lookahead++;
        entry += evaluatePosition(n, x.ownRest, x.otherRest, x.workDeck, next, subRow, subCol);
    } else if (x.variant.estimate == Estimate::Pairwise) {
        if (x.variant.tieAward && mine == other) {
            entry = x.order * stake;
            if (x.order != 0) x.workDeck[size - 2] = addWrapping(x.workDeck[size - 2], -stake);
        }
        entry = pairwiseEstimate(n, x.ownRest, x.otherRest, x.workDeck) + entry;
    } else {
        check(x.variant.estimate == Estimate::Greedy, KnownEstimate);
        entry = greedyEstimate(n, x.ownRest, x.otherRest, x.workDeck) + entry;
    }
    return entry;
}

void buildPayoffMatrixReference(int size, const int* myHand, const int* otherHand, const int* deck,
                                const ThinkVariant& variant, double* const* matrix) {
    CellContext x{size, myHand, otherHand, deck, variant, 0, {}, {}, {}};
    x.order = variant.tieAward ? handOrder(size, myHand, otherHand) : 0;
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++) matrix[i][j] = cellPayoff(x, i, j);
}

double evaluatePosition(int size, const int* myHand, const int* otherHand, const int* deck,
                        const ThinkVariant& variant, double* rowStrategy, double* colStrategy) {
    check(size > 1, SizeAboveOne);
    // The rows one after another, each size doubles.
    double cells[Suitsize * Suitsize];
    double* matrix[Suitsize];
    for (int i = 0; i < size; i++) matrix[i] = cells + i * size;
    buildPayoffMatrix(size, myHand, otherHand, deck, variant, matrix);
    return solveMatrixGame(size, size, matrix, rowStrategy, colStrategy);
}

void copyWithout(const int* src, int size, int skip, int* dst) {
    check(skip < size, SkipBelowSize);
    for (int k = 0; k < skip; k++) dst[k] = src[k];
    for (int k = skip + 1; k < size; k++) dst[k - 1] = src[k];
}

double pairQuotient(int difference, int n) {
    return (double)difference / (double)(n * n);
}

double pairShare(int difference, int n, int total) {
    return pairQuotient(difference, n) * total;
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

static void bubbleSort(int n, int* stakes) {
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

// ---------------------------------------------------------------- the fast build

// The fast build: every entry of buildPayoffMatrix is bit for bit the entry of the
// cell-by-cell build, the same integers and the same floating-point operations in the same
// order (tests/players/payoff_test.cpp compares the two on thousands of random positions,
// and the project builds with -ffp-contract=off).
//
// - Pairwise estimate: one pass computes each card's share of the full-hand pair count (by
//   counting when the cards are 1..13). The reduced difference of a cell is the whole
//   count, less its row's and its column's shares, plus the removed pair's own term. The
//   stakes left are the same total for every untied cell. So every cell value lies in a
//   table computed once per matrix, with one division per distinct |difference|.
// - Greedy estimate: the stakes are sorted once for the untied cells and once with the tied
//   stake carried. Then each cell is one walk over its reduced hands. Where both hands hold
//   distinct cards in ascending order (every dealt hand), the walk takes each hand as a set
//   of cards, bit v for card v: the tops are equal exactly while the hands agree card for
//   card from the top, and the first card where they part is the highest card only one
//   side holds, so the side that wins the next stake is the side whose set is the larger
//   number, and the walk ends when the sets are equal. A step is one comparison and one
//   removal of the top bit, with no look down the hands at equal tops. Other hands (a
//   preset deal may type any order and duplicates) take the walk over the arrays.
// - Equal hands in strictly ascending order (every 13-card turn of a normal deal): the
//   pairwise matrix depends on j - i only, and each greedy cell has a closed form (an
//   alternating sum of the sorted stakes). Both are filled in O(n^2) with no walk.
// - Look-ahead sub-games (t100 and t101 at three cards) still use the cell-by-cell build.
// - A turn allocates nothing: the matrix, the strategies and every work array are fixed
//   arrays of at most 13 (or 13 x 13) entries on the stack.

namespace {
// The cells of one fast build share these: the position, the variant and the integers
// that the straightforward build recomputes in every cell.
struct FastContext {
    int size, n;  // cards now, and after this turn
    const int *myHand, *otherHand;
    int stake;  // this turn's stake, deck[size - 1]
    int order;  // handOrder of the full hands, 0 unless tieAward
    bool tieAward;
    int rest;     // wrapped sum of deck[0 .. size - 2]
    int carried;  // rest with this turn's stake carried onto it
};
}  // namespace

// The widest table of pairwise cell values: the reduced difference lies within the n * n
// pairs of Suitsize - 1 cards each side.
constexpr int MaxCellWidth = 2 * (Suitsize - 1) * (Suitsize - 1) + 1;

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
        if (creditTie && x.tieAward) {
            entry = x.order * stake;
            if (x.order != 0) *total = x.rest;
        }
    }
    return entry;
}

// Fills row i's and column j's sums of compareCards(myHand[i], otherHand[j]) and returns
// the sum over all pairs.
static int pairCounts(const FastContext& x, int* rowShare, int* colShare) {
    int all = 0;
    for (int k = 0; k < x.size; k++) colShare[k] = 0;
    for (int i = 0; i < x.size; i++) {
        int mine = x.myHand[i], row = 0;  // kept in a register: the arrays may alias
        for (int j = 0; j < x.size; j++) {
            int c = compareCards(mine, x.otherHand[j]);
            row += c;
            colShare[j] += c;
        }
        rowShare[i] = row;
        all += row;
    }
    return all;
}

// cumulative[v] = the number of cards of hand that are at most v, for v = 0 .. Suitsize;
// false when a card lies outside 1 .. Suitsize.
static bool countUpTo(int size, const int* hand, int* cumulative) {
    for (int v = 0; v <= Suitsize; v++) cumulative[v] = 0;
    for (int k = 0; k < size; k++) {
        if (hand[k] < 1 || hand[k] > Suitsize) return false;
        cumulative[hand[k]]++;
    }
    for (int v = 1; v <= Suitsize; v++) cumulative[v] += cumulative[v - 1];
    return true;
}

// pairCounts by counting when every card is 1 .. Suitsize: a card beats the other hand's
// cards below it and loses to those above it. work holds 2 (Suitsize + 1) ints.
static int shareCounts(const FastContext& x, int* rowShare, int* colShare, int* work) {
    int *mine = work, *other = work + Suitsize + 1;
    if (!countUpTo(x.size, x.myHand, mine) || !countUpTo(x.size, x.otherHand, other))
        return pairCounts(x, rowShare, colShare);
    int all = 0;
    for (int k = 0; k < x.size; k++) {
        int m = x.myHand[k], o = x.otherHand[k];
        rowShare[k] = other[m - 1] + other[m] - x.size;
        colShare[k] = x.size - mine[o] - mine[o - 1];
        all += rowShare[k];
    }
    return all;
}

// The largest |difference| any cell can have: at most the row's and column's shares
// apart, plus one for the removed pair, and never more than the n * n pairs left.
static int differenceBound(const FastContext& x, int all, const int* rowShare,
                           const int* colShare) {
    int rowMost = 0, colMost = 0;
    for (int k = 0; k < x.size; k++) {
        int r = all - rowShare[k], c = colShare[k];
        rowMost = std::max(rowMost, r < 0 ? -r : r);
        colMost = std::max(colMost, c < 0 ? -c : c);
    }
    return std::min(x.n * x.n, rowMost + colMost + 1);
}

// Every value a pairwise cell can take, computed as the straightforward cell does,
// pairShare(d, n, total) + entry: row c + 1 of the table for the played cards' comparison
// c (-1, 0, +1), column bound + d for the reduced difference d. IEEE division and product
// round symmetrically, so -d takes the negated quotient of d: one division per |d|.
static void fillCellTable(const FastContext& x, int bound, double* table) {
    int width = 2 * bound + 1, tieTotal = 0;
    double tieEntry = immediatePayoff(x, 0, 0, true, &tieTotal);
    double lost = -x.stake, won = +x.stake;
    for (int d = 0; d <= bound; d++) {
        double quotient = pairQuotient(d, x.n);
        for (int sign = 1; sign >= (d == 0 ? 1 : -1); sign -= 2) {
            double q = sign > 0 ? quotient : -quotient;
            double share = q * x.rest, tieShare = q * tieTotal;  // rounded before the sums
            int at = bound + sign * d;
            table[at] = share + lost;
            table[width + at] = tieShare + tieEntry;
            table[2 * width + at] = share + won;
        }
    }
}

static_assert(Suitsize <= 16, "a row of cells fits in 16 lanes");

// The table index of each cell of row i, Lanes lanes (a multiple of 4 from the size up; the
// lanes past size are padding), in straight-line integer code that compilers vectorise.
template <int Lanes>
static void rowIndexes(int mine, int base, int stride, const int* other, const int* colShare,
                       int* index) {
    for (int j = 0; j < Lanes; j++) {
        int q = other[j];
        index[j] = base - colShare[j] + (mine > q ? stride : 0) - (mine < q ? stride : 0);
    }
}

// Every row's cells from the table of cell values, the rows' indexes Lanes lanes wide.
template <int Lanes>
static void lookUpCells(const FastContext& x, int base, const int* rowShare, int stride,
                        const int* other, const int* colShare, const double* table,
                        double* const* matrix) {
    int index[16];
    for (int i = 0; i < x.size; i++) {
        rowIndexes<Lanes>(x.myHand[i], base - rowShare[i], stride, other, colShare, index);
        double* out = matrix[i];
        for (int j = 0; j < x.size; j++) out[j] = table[index[j]];
    }
}

// True when the two hands hold the same cards in strictly ascending order, as both hands
// of a normal deal do at its first turn.
static bool equalAscending(int size, const int* myHand, const int* otherHand) {
    for (int k = 0; k < size; k++)
        if (myHand[k] != otherHand[k] || (k > 0 && myHand[k - 1] >= myHand[k])) return false;
    return true;
}

// Pairwise cells of two equal ascending hands: row i's share is 2 i - (size - 1), so the
// reduced difference of cell (i, j) is 2 (j - i) + sgn(i - j) and every cell depends on
// j - i alone. Row 0 and the first column are computed as the straightforward cell does;
// every further row is the row above shifted right by one.
static void buildPairwiseEqualHands(const FastContext& x, double* const* matrix) {
    int size = x.size, tieTotal = 0;
    double tieEntry = immediatePayoff(x, 0, 0, true, &tieTotal);
    double lost = -x.stake, won = +x.stake;
    matrix[0][0] = pairShare(0, x.n, tieTotal) + tieEntry;
    for (int k = 1; k < size; k++)
        matrix[0][k] = pairShare(2 * k - 1, x.n, x.rest) + lost;  // the other card is higher
    for (int i = 1; i < size; i++) {
        matrix[i][0] = pairShare(-(2 * i - 1), x.n, x.rest) + won;  // the own card is higher
        std::memcpy(matrix[i] + 1, matrix[i - 1], sizeof(double) * (size_t)(size - 1));
    }
}

// Pairwise cells in O(size^2): the reduced difference of cell (i, j) is the full-hand sum
// of compareCards less row i's and column j's shares, plus the removed pair's own term;
// each cell is then one look-up in the table of cell values.
static void buildPairwise(const FastContext& x, double* const* matrix) {
    int size = x.size;
    if (equalAscending(size, x.myHand, x.otherHand)) {
        buildPairwiseEqualHands(x, matrix);
        return;
    }
    // 16 lanes each of column shares and other cards; the counting work.
    int rowShare[Suitsize], colShare[16], other[16], counts[2 * (Suitsize + 1)];
    for (int j = 0; j < 16; j++) colShare[j] = 0, other[j] = j < size ? x.otherHand[j] : 0;
    int all = shareCounts(x, rowShare, colShare, counts);
    int bound = differenceBound(x, all, rowShare, colShare), width = 2 * bound + 1;
    double table[3 * MaxCellWidth];
    fillCellTable(x, bound, table);
    int base = width + bound + all, stride = width + 1;
    if (size <= 4)
        lookUpCells<4>(x, base, rowShare, stride, other, colShare, table, matrix);
    else if (size <= 8)
        lookUpCells<8>(x, base, rowShare, stride, other, colShare, table, matrix);
    else if (size <= 12)
        lookUpCells<12>(x, base, rowShare, stride, other, colShare, table, matrix);
    else
        lookUpCells<16>(x, base, rowShare, stride, other, colShare, table, matrix);
}

// Writes the stakes after this turn to stakes, sorted ascending; with carry the tied stake
// is added first. Any sort gives the bubble sort's result; insertion moves each stake once
// into place.
static void sortedStakes(const int* deck, int n, int stake, bool carry, int* stakes) {
    for (int k = 0; k < n; k++) {
        int value = k == n - 1 && carry ? addWrapping(deck[k], stake) : deck[k];
        int at = k;
        for (; at > 0 && stakes[at - 1] > value; at--) stakes[at] = stakes[at - 1];
        stakes[at] = value;
    }
}

// Greedy cells of two equal ascending hands. Without card i on one side and card j on the
// other, the walk spends the cards from the top in turns, starting with the side that kept
// the higher of the two played cards, and stops (the rest being equal) once the lower one
// is spent: with the stakes sorted downward into T, the walk gains +-(T[0] - T[1] + ...)
// over min(n, 2 (size - 1 - min(i, j))) terms; equal cards leave equal hands, worth 0.
// So below the diagonal a cell depends on its column only, above it on its row only.
static void buildGreedyEqualHands(const FastContext& x, const int* deck, double* const* matrix) {
    int size = x.size, n = x.n;
    int plain[Suitsize];
    sortedStakes(deck, n, x.stake, false, plain);
    double sides[2 * Suitsize];      // won with column j's card, lost with row i's
    int alternating = 0, terms = 0;  // T[0] - T[1] + ... over `terms` terms
    double won = +x.stake, lost = -x.stake;
    for (int k = size - 1; k >= 0; k--) {
        for (int limit = std::min(n, 2 * (size - 1 - k)); terms < limit; terms++) {
            int term = plain[n - 1 - terms];
            alternating = addWrapping(alternating, terms % 2 == 0 ? term : -term);
        }
        sides[k] = (int)(0u - (unsigned)alternating) + won;
        sides[size + k] = alternating + lost;
    }
    for (int i = 0; i < size; i++) {
        double* out = matrix[i];
        double above = sides[size + i];
        for (int j = 0; j < size; j++) out[j] = j < i ? sides[j] : above;
        out[i] = 0.0;  // a tie leaves equal hands: a walk of 0 plus an entry of 0
    }
}

// The cards of a strictly ascending hand of values 1 .. Suitsize as a set, bit v for card
// v; false for any other hand.
static bool cardSet(int size, const int* hand, unsigned* set) {
    *set = 0;
    for (int k = 0; k < size; k++) {
        if (hand[k] < 1 || hand[k] > Suitsize || (k > 0 && hand[k - 1] >= hand[k])) return false;
        *set |= 1u << hand[k];
    }
    return true;
}

// The highest card of a non-empty set, as its bit.
static unsigned topCard(unsigned set) {
#if defined(__GNUC__)
    return 0x80000000u >> __builtin_clz(set);
#else
    unsigned top = 1;
    while (set >>= 1) top <<= 1;
    return top;
#endif
}

// greedyWalk over two hands of distinct cards given as sets. The walk's tops are equal
// exactly while the two hands, read downward, agree card for card, and the first card at
// which they part decides the stake: that card is the highest of the cards only one side
// holds, so the side that wins the next stake is the side whose set is the larger number,
// and the walk stops when the sets are equal.
static int greedyWalkSets(int n, unsigned mine, unsigned other, const int* stakes) {
    int s = 0;
    for (int k = n - 1; k >= 0 && mine != other; k--) {
        if (mine > other) {
            s = addWrapping(s, stakes[k]);
            mine ^= topCard(mine);
        } else {
            s = addWrapping(s, -stakes[k]);
            other ^= topCard(other);
        }
    }
    return s;
}

// Greedy cells of two hands of distinct cards in ascending order (as the engine deals
// them): each cell walks the two sets less its played cards. Kept out of line: inlined
// into buildPayoffMatrix it slowed the equal hands' turns by a tenth.
__attribute__((noinline)) static void buildGreedySets(const FastContext& x, unsigned mySet,
                                                      unsigned otherSet, const int* plain,
                                                      const int* carried, double* const* matrix) {
    int size = x.size, n = x.n;
    for (int i = 0; i < size; i++) {
        int mine = x.myHand[i];
        unsigned ownRest = mySet ^ (1u << mine);
        double* out = matrix[i];
        for (int j = 0; j < size; j++) {
            int other = x.otherHand[j], total = 0;
            double entry = immediatePayoff(x, mine, other, false, &total);
            const int* stakes = mine == other ? carried : plain;
            out[j] = greedyWalkSets(n, ownRest, otherSet ^ (1u << other), stakes) + entry;
        }
    }
}

// Greedy cells: the sorted stakes are one array for untied cells and one for tied cells,
// sorted once; each cell is then one walk over its reduced hands.
static void buildGreedy(const FastContext& x, const int* deck, double* const* matrix) {
    int size = x.size, n = x.n;
    if (equalAscending(size, x.myHand, x.otherHand)) {
        buildGreedyEqualHands(x, deck, matrix);
        return;
    }
    int plain[Suitsize], carried[Suitsize], ownRest[Suitsize];
    sortedStakes(deck, n, x.stake, false, plain);
    sortedStakes(deck, n, x.stake, true, carried);
    unsigned mySet = 0, otherSet = 0;
    if (cardSet(size, x.myHand, &mySet) && cardSet(size, x.otherHand, &otherSet)) {
        buildGreedySets(x, mySet, otherSet, plain, carried, matrix);
        return;
    }
    int otherRests[Suitsize * Suitsize];  // row j: otherHand without card j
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
}

void buildPayoffMatrix(int size, const int* myHand, const int* otherHand, const int* deck,
                       const ThinkVariant& variant, double* const* matrix) {
    bool known = variant.estimate == Estimate::Pairwise || variant.estimate == Estimate::Greedy;
    if ((variant.lookahead == 1 && size == 3) || !known) {
        // Sub-games, and the check of an unknown estimate, take the straightforward path.
        buildPayoffMatrixReference(size, myHand, otherHand, deck, variant, matrix);
        return;
    }
    FastContext x{size, size - 1, myHand, otherHand, deck[size - 1], 0, variant.tieAward, 0, 0};
    x.order = variant.tieAward ? handOrder(size, myHand, otherHand) : 0;
    for (int k = 0; k < size - 1; k++) x.rest = addWrapping(x.rest, deck[k]);
    x.carried = addWrapping(x.rest, x.stake);
    if (variant.estimate == Estimate::Pairwise)
        buildPairwise(x, matrix);
    else
        buildGreedy(x, deck, matrix);
}

}  // namespace tarn
