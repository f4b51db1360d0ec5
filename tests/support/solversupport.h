// The helpers of the players' tests that use the players' own matrix-game solver and
// payoff matrix, and the worked examples of positions that several of them solve.
#pragma once

#include <vector>

#include "players/payoff.h"
#include "support.h"

namespace tarn {

// Solves the game with the program's solver; the strategy arrays start out full of -1, so
// an entry that the solver leaves unwritten shows.
Solution solve(const Rows& rows);

// A position as the engine passes it to a player: both hands and the deck.
struct Position {
    std::vector<int> mine, other, deck;
};

// Stake 4 now, 5 next; every variant's matrix is [[-4, 1], [-1, -9]].
extern const Position twoCards;
// Stake 3 now, then 1, then 6.
extern const Position threeCards;
// [[-4, 1], [-1, -9]] solved by hand (see solvei_test): row (8/13, 5/13), column
// (10/13, 3/13), value -37/13, each as the closed form rounds it.
extern const Solution twoCardSolution;

// The payoff matrix of a position as a variant builds it (the fast build).
Rows payoffMatrix(const Position& p, const ThinkVariant& variant);
// The evaluation of a position, the strategy arrays starting out full of -1.
Solution evaluate(const Position& p, const ThinkVariant& variant);

}  // namespace tarn
