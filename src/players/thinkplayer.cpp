#include "players/thinkplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "base/diagnostics.h"
#include "game/random.h"
#include "players/payoff.h"
#include "players/solver.h"

namespace tarn {

// The payoff-matrix player's internal checks, with their fixed report texts.
constexpr CheckSite KnownEstimate = {"statval == 1", "plthink", 473};
constexpr CheckSite SizeAboveOne = {"size > 1", "plthink", 409};
constexpr CheckSite SkipBelowSize = {"skip < size", "plthink", 576};

ThinkStrategyFactory thinkFactory;

const NamedVariant thinkVariants[] = {
    {"t000", {0, Estimate::Pairwise, false}}, {"t001", {0, Estimate::Pairwise, true}},
    {"t010", {0, Estimate::Greedy, false}},   {"t100", {1, Estimate::Pairwise, false}},
    {"t101", {1, Estimate::Pairwise, true}},  {"t200", {2, Estimate::Pairwise, false}},
};
const int thinkVariantCount = sizeof thinkVariants / sizeof thinkVariants[0];

std::unique_ptr<Strategy> ThinkStrategyFactory::create(const char* name) {
    for (const NamedVariant& v : thinkVariants)
        if (equalsIgnoreCase(name, v.name)) return std::make_unique<ThinkStrategy>(name, v.variant);
    return nullptr;
}

// The pattern of the names (each digit up to the table's largest), then the names themselves.
void ThinkStrategyFactory::printHelp(std::FILE* out) {
    int lookahead = 0, estimate = 0, tieAward = 0;
    std::string names;
    for (const NamedVariant& v : thinkVariants) {
        lookahead = std::max(lookahead, v.variant.lookahead);
        estimate = std::max(estimate, (int)v.variant.estimate);
        tieAward = std::max(tieAward, (int)v.variant.tieAward);
        names += (names.empty() ? "" : ", ") + std::string(v.name);
    }
    std::fprintf(out, "t<0-%d><0-%d><0-%d>: Think: play using approximate payoff matrix\n",
                 lookahead, estimate, tieAward);
    std::fputs("  Not all combinations are valid; currently supporting\n", out);
    std::fprintf(out, "  %s\n", names.c_str());
}

// Solves the turn's game and samples the row strategy; the last card takes whatever
// probability is left, so its own probability is never subtracted.
int ThinkStrategy::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    if (cardsLeft == 1) return myHand[0];
    double rowStrategy[Suitsize], colStrategy[Suitsize];
    evaluatePosition(cardsLeft, myHand, otherHand, deck, variant, rowStrategy, colStrategy);
    if (verbose) {
        for (int i = 0; i < cardsLeft; i++) printDiagnostic("%5.2f ", rowStrategy[i]);
        printDiagnostic("\n");
        for (int i = 0; i < cardsLeft; i++) printDiagnostic("%5.2f ", colStrategy[i]);
        printDiagnostic("\n");
    }
    double r = uniformRandom();
    int i = 0;
    for (; i < cardsLeft - 1; i++) {
        r = r - rowStrategy[i];
        if (r <= 0) break;
    }
    return myHand[i];
}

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

}  // namespace tarn
