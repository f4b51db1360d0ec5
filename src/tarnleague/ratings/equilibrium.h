// The league's own equilibrium (Nash averaging): a table of results between the players,
// row minus column, is a symmetric zero-sum game; the mixture of players that no player
// beats, the one of greatest entropy where there are several, rates every player by its
// expected result against it.
#pragma once

#include <vector>

namespace tarn {

// What the equilibrium says of each player (indexes as in the table).
struct Equilibrium {
    std::vector<double> weights;  // the maximum-entropy optimal mixture, summing to 1
    std::vector<double> results;  // each player's expected result against that mixture
    std::vector<int> ranks;       // 1 + the players whose result is greater (beyond 1e-7 of
                                  // the table's largest entry: equal results share a rank)
    std::vector<int> copyOf;      // the first player of each one's copies (itself if none)
};

// The weight of a player's copies together (its own where it has none).
double copiesWeight(const Equilibrium& eq, int player);

enum class EquilibriumStatus {
    Ok,
    BadTable,  // not antisymmetric, an entry not finite, or more players than can be solved
    Failed     // the linear program gave no accurate solution
};

// The most players the equilibrium is solved for.
int equilibriumMaxPlayers();

// Solves the game of the n x n table (entry [i * n + j] what player i gains against j, the
// negative of [j * n + i]). The optimal mixtures are those p that no player beats:
// sum_i p_i table[i][j] >= 0 for every j. Players whose rows are the same (copies by their
// results) stand as one and share its weight evenly. Of the optimal mixtures it finds the one
// of greatest entropy -sum p_i ln p_i: first the players that some optimal mixture holds (a
// linear program per player, the table perturbed by 1e-6 of its largest entry towards that
// player) and the columns tight in every one, then, on those players, the maximum of the
// entropy by Newton's method on its dual, which holds a loose column as an equality exactly
// when the maximum needs it (its multiplier is positive) and meets every other to within 1e-12
// of the largest entry.
EquilibriumStatus leagueEquilibrium(int n, const std::vector<double>& table, Equilibrium& eq);

}  // namespace tarn
