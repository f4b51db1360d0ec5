#include "exactreference.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tarn {

namespace {

using Matrix = std::vector<std::vector<double>>;

double toDouble(long double x) {
    return static_cast<double>(x);
}
double toDouble(const mpq_class& x) {
    return x.get_d();
}

// The game solved by the plain simplex method with Bland's rule in Number arithmetic. The
// column player's program: maximise the sum of y subject to (matrix + shift) y <= 1, y >= 0,
// with every shifted entry at least the largest size of an entry, in the condensed tableau.
template <typename Number>
ReferenceGame simplex(const Matrix& matrix, double low, double size) {
    const size_t rows = matrix.size(), cols = matrix[0].size();
    const Number shift = Number(size) - Number(low);
    std::vector<std::vector<Number>> t(rows + 1, std::vector<Number>(cols + 1));
    std::vector<size_t> rowLabel(rows), colLabel(cols);
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < cols; ++j) t[i][j] = Number(matrix[i][j]) + shift;
        t[i][cols] = 1;
        rowLabel[i] = cols + i;
    }
    for (size_t j = 0; j < cols; ++j) t[rows][j] = -1, colLabel[j] = j;
    for (size_t steps = 0; steps < 10000; ++steps) {
        size_t e = cols;
        for (size_t j = 0; j < cols; ++j)
            if (t[rows][j] < 0 && (e == cols || colLabel[j] < colLabel[e])) e = j;
        if (e == cols) break;
        size_t p = rows;
        Number best = 0;
        for (size_t i = 0; i < rows; ++i) {
            if (t[i][e] <= 0) continue;
            const Number ratio = t[i][cols] / t[i][e];
            if (p == rows || ratio < best || (ratio == best && rowLabel[i] < rowLabel[p]))
                p = i, best = ratio;
        }
        if (p == rows) break;
        const Number pivot = t[p][e];
        for (size_t i = 0; i <= rows; ++i) {
            if (i == p) continue;
            const Number factor = t[i][e] / pivot;
            for (size_t j = 0; j <= cols; ++j)
                if (j != e) t[i][j] -= t[p][j] * factor;
            t[i][e] = -factor;
        }
        for (size_t j = 0; j <= cols; ++j)
            if (j != e) t[p][j] /= pivot;
        t[p][e] = 1 / pivot;
        std::swap(rowLabel[p], colLabel[e]);
    }
    const Number sum = t[rows][cols];
    ReferenceGame game;
    game.row.assign(rows, 0);
    game.col.assign(cols, 0);
    for (size_t i = 0; i < rows; ++i)
        if (rowLabel[i] < cols) game.col[rowLabel[i]] = toDouble(Number(t[i][cols] / sum));
    for (size_t j = 0; j < cols; ++j)
        if (colLabel[j] >= cols) game.row[colLabel[j] - cols] = toDouble(Number(t[rows][j] / sum));
    game.value = toDouble(Number(1 / sum - shift));
    return game;
}

// How far the pair of strategies is from optimal: the best row's payoff against the column
// strategy less the worst column's against the row strategy, in long double.
long double gapOf(const Matrix& matrix, const ReferenceGame& game) {
    long double bestRow = -1e300L, worstCol = 1e300L;
    for (size_t i = 0; i < matrix.size(); ++i) {
        long double sum = 0;
        for (size_t j = 0; j < matrix[0].size(); ++j)
            sum += matrix[i][j] * (long double)game.col[j];
        bestRow = std::max(bestRow, sum);
    }
    for (size_t j = 0; j < matrix[0].size(); ++j) {
        long double sum = 0;
        for (size_t i = 0; i < matrix.size(); ++i) sum += (long double)game.row[i] * matrix[i][j];
        worstCol = std::min(worstCol, sum);
    }
    return bestRow - worstCol;
}

}  // namespace

ReferenceGame referenceZeroSum(const Matrix& matrix) {
    const size_t rows = matrix.size(), cols = matrix[0].size();
    ReferenceGame game;
    game.row.assign(rows, 0);
    game.col.assign(cols, 0);
    // A pure saddle point: an entry smallest in its row and largest in its column.
    for (size_t i = 0; i < rows; ++i) {
        const size_t j = static_cast<size_t>(std::min_element(matrix[i].begin(), matrix[i].end()) -
                                             matrix[i].begin());
        bool largest = true;
        for (size_t k = 0; k < rows; ++k) largest = largest && matrix[k][j] <= matrix[i][j];
        if (largest) {
            game.row[i] = game.col[j] = 1;
            game.value = matrix[i][j];
            return game;
        }
    }
    double low = matrix[0][0], size = 0;
    for (const auto& line : matrix)
        for (double x : line) low = std::min(low, x), size = std::max(size, std::fabs(x));
    // Long double first; exact rationals when its solution is not optimal to 1e-15 of the
    // entries' size.
    game = simplex<long double>(matrix, low, size);
    if (gapOf(matrix, game) <= 1e-15L * size) return game;
    return simplex<mpq_class>(matrix, low, size);
}

namespace {

struct Reference {
    DealObjective objective;
    int cards;
    int stakes[Suitsize];
    std::map<std::tuple<int, unsigned, unsigned, int, int>, double> memo;
};

unsigned without(unsigned hand, int card) {
    return hand & ~(1u << card);
}

// The value for the first side at turn (hands as sets of cards, bit c for card c), with carry
// on the turn's stake and the first side's lead so far.
double value(Reference& r, int turn, unsigned first, unsigned second, int carry, int lead) {
    const bool win = r.objective == DealObjective::Win;
    if (turn == r.cards) return win ? (lead > 0) - (lead < 0) : 0;
    const auto key = std::make_tuple(turn, first, second, carry, win ? lead : 0);
    const auto found = r.memo.find(key);
    if (found != r.memo.end()) return found->second;
    const int stake = r.stakes[turn] + carry;
    std::vector<std::vector<double>> matrix;
    for (int a = 0; a < 32; ++a) {
        if ((first >> a & 1) == 0) continue;
        matrix.emplace_back();
        for (int b = 0; b < 32; ++b) {
            if ((second >> b & 1) == 0) continue;
            const int gain = a > b ? stake : a < b ? -stake : 0;
            const double rest = value(r, turn + 1, without(first, a), without(second, b),
                                      gain == 0 ? stake : 0, lead + gain);
            matrix.back().push_back(win ? rest : gain + rest);
        }
    }
    const double v = matrix.size() == 1 ? matrix[0][0] : referenceZeroSum(matrix).value;
    r.memo[key] = v;
    return v;
}

}  // namespace

double referenceDealValue(const DealPosition& position, DealObjective objective) {
    Reference r;
    r.objective = objective;
    r.cards = position.cards;
    std::copy(position.stakes, position.stakes + position.cards, r.stakes);
    unsigned first = 0, second = 0;
    for (int i = 0; i < position.cards; ++i) {
        first |= 1u << position.first[i];
        second |= 1u << position.second[i];
    }
    return value(r, 0, first, second, position.carry, position.lead);
}

}  // namespace tarn
