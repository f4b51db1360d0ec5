// The fast build of a payoff-matrix player's matrix: the reference build's entries, bit for
// bit, from counts and sorted stakes shared by the whole matrix.
#pragma once

#include "players/thinkplayer.h"

namespace tarn {

// Fills the size x size payoff matrix of a position: entry [i][j] is the own side's net
// gain if myHand[i] meets otherHand[j] now, this turn's stake exactly and the rest
// estimated (or solved as a sub-game). Requires 1 < size <= Suitsize; the arrays passed in
// are only read.
// Leaf cells cost O(1) (pairwise) or one walk of the hands (greedy; O(1) too when the hands
// are equal) from counts and sorted stakes shared by the whole matrix; every entry equals
// the reference build's bit for bit.
void buildPayoffMatrix(int size, const int* myHand, const int* otherHand, const int* deck,
                       const ThinkVariant& variant, double* const* matrix);

}  // namespace tarn
