// The payoff matrix of a position, as the payoff-matrix players build it each turn: entry
// [i][j] is the own side's net gain if myHand[i] meets otherHand[j] now, this turn's stake
// exactly and the rest estimated (or solved as a sub-game). How a variant values the rest,
// the cell-by-cell reference build, the fast build with the same entries bit for bit, the
// leaf estimates both use, and the position's value, built and solved.
#pragma once

namespace tarn {

// The leaf estimate of a payoff-matrix variant, the second digit of its name.
enum class Estimate { Pairwise = 0, Greedy = 1 };

// How a payoff-matrix variant values the rest of the game: the three digits of its name.
struct ThinkVariant {
    int lookahead;      // 1: at three cards left every cell is valued by its sub-game
    Estimate estimate;  // the leaf estimate of every other cell
    bool tieAward;      // a tied pairwise cell credits its stake by handOrder instead of carrying
};

// +1 or -1 as myHand or otherHand holds the greater card at the highest index where they
// differ, 0 when they are equal throughout.
int handOrder(int size, const int* myHand, const int* otherHand);

// The payoff matrix of a position built cell by cell: entry [i][j] is the own side's net
// gain if myHand[i] meets otherHand[j] now, this turn's stake exactly and the rest
// estimated (or solved as a sub-game); each cell copies the deck and both hands and runs
// its estimate from scratch. Kept as the reference the fast build below is checked
// and timed against, and used for the sub-games.
void buildPayoffMatrixReference(int size, const int* myHand, const int* otherHand, const int* deck,
                                const ThinkVariant& variant, double* const* matrix);

// Fills the size x size payoff matrix of a position as buildPayoffMatrixReference does, bit
// for bit. Requires 1 < size <= Suitsize; the arrays passed in are only read.
// Leaf cells cost O(1) (pairwise) or one walk of the hands (greedy; O(1) too when the hands
// are equal) from counts and sorted stakes shared by the whole matrix.
void buildPayoffMatrix(int size, const int* myHand, const int* otherHand, const int* deck,
                       const ThinkVariant& variant, double* const* matrix);

// Builds and solves the payoff matrix of a position of 1 < size <= Suitsize cards (checks
// the lower bound); fills both mixed strategies (size probabilities each) and returns the
// value for the own side. Works in fixed arrays of Suitsize: nothing is allocated.
double evaluatePosition(int size, const int* myHand, const int* otherHand, const int* deck,
                        const ThinkVariant& variant, double* rowStrategy, double* colStrategy);

// Writes the size - 1 elements of src other than src[skip] to dst, in order.
void copyWithout(const int* src, int size, int skip, int* dst);

// The share of card pairs won minus the share lost, times the sum of the n stakes.
double pairwiseEstimate(int n, const int* mine, const int* other, const int* stakes);

// Sorts stakes[0..n-1] ascending in place and returns the net points of a walk that spends
// the top cards of both hands on the stakes from the largest down.
int greedyEstimate(int n, const int* mine, const int* other, int* stakes);

// pairwiseEstimate's arithmetic: difference (wins - losses) / (n * n) * total, in that order;
// pairQuotient is its first step, difference / (n * n).
double pairQuotient(int difference, int n);
double pairShare(int difference, int n, int total);

// greedyEstimate's walk over stakes already sorted ascending; returns its net points.
int greedyWalk(int n, const int* mine, const int* other, const int* stakes);

}  // namespace tarn
