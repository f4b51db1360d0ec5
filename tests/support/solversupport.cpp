/*
 * Runs the players' matrix solver and payoff builder on nested vectors by handing them raw
 * pointers into storage that the functions here own or borrow for the call. Results come back by
 * value, so calls share nothing but the constant examples.
 */
#include "solversupport.h"

#include <vector>

#include "players/matrixgame.h"

namespace tarn {

Solution solve(const Rows& rows) {
    std::vector<const double*> pointers;
    for (const auto& r : rows) pointers.push_back(r.data());
    // The column count is read from the first row, so the game needs at least one row.
    int na = (int)rows.size(), nb = (int)rows[0].size();
    Solution s{std::vector<double>((size_t)na, -1), std::vector<double>((size_t)nb, -1), 0};
    s.value = solveMatrixGame(na, nb, pointers.data(), s.row.data(), s.col.data());
    return s;
}

const Position twoCards{{1, 3}, {2, 3}, {5, 4}};
const Position threeCards{{1, 4, 5}, {2, 3, 5}, {6, 1, 3}};
const Solution twoCardSolution{{0.6153846153846154, 0.38461538461538464},
                               {0.7692307692307693, 0.23076923076923078},
                               -2.8461538461538463};

Rows payoffMatrix(const Position& p, const ThinkVariant& variant) {
    size_t n = p.mine.size();
    Rows m(n, std::vector<double>(n, 0));
    std::vector<double*> rows;
    // m already has its full size, so these row pointers stay valid while the build writes through
    // them.
    for (auto& r : m) rows.push_back(r.data());
    buildPayoffMatrix((int)n, p.mine.data(), p.other.data(), p.deck.data(), variant, rows.data());
    return m;
}

Solution evaluate(const Position& p, const ThinkVariant& variant) {
    size_t n = p.mine.size();
    Solution r{std::vector<double>(n, -1), std::vector<double>(n, -1), 0};
    r.value = evaluatePosition((int)n, p.mine.data(), p.other.data(), p.deck.data(), variant,
                               r.row.data(), r.col.data());
    return r;
}

}  // namespace tarn
