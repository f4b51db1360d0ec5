#include "outside/outsidepolicy.h"

namespace tarn {

void OutsidePolicy::mix(int n, const int* own, const int* other, const int* deck, int,
                        double* probabilities) {
    // The stake carried onto this turn: what the current stake holds beyond its card.
    int turn = deal.cards - n;
    int carry = turn >= 0 && turn < deal.cards ? deck[n - 1] - deal.stakes[turn] : 0;
    TurnPosition position{n, own, other, deck, carry};
    if (allAnswered && player.mixAt(position, probabilities)) return;
    allAnswered = false;
    for (int i = 0; i < n; i++) probabilities[i] = i == 0;
}

}  // namespace tarn
