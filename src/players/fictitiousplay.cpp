#include "players/fictitiousplay.h"

#include <cmath>

#include "base/base.h"
#include "game/random.h"

namespace tarn {

// The column that starts fictitious play: the first smallest entry of the row that holds
// the first largest entry of column 0.
static int startingColumn(int na, int nb, const double* const* matrix) {
    int r0 = 0;
    for (int i = 1; i < na; i++)
        if (matrix[i][0] > matrix[r0][0]) r0 = i;
    int c = 0;
    for (int j = 1; j < nb; j++)
        if (matrix[r0][j] < matrix[r0][c]) c = j;
    return c;
}

// One step of fictitious play. sign +1, the column step: adds row `played` to the count
// column totals and returns the column with the smallest total; sign -1, the row step: adds
// column `played` to the count row totals and returns the row with the largest. A total
// equal to the best replaces the choice with probability 1/k, k counting the equal totals
// so far: one draw per tie, in index order. Without any choice (no total beats the starting
// bound) `current` is returned.
static int fictitiousStep(int sign, int played, int count, const double* const* matrix,
                          double* totals, int current) {
    double best = sign * HUGE_VAL;
    int k = 1;
    for (int i = 0; i < count; i++) {
        totals[i] += sign > 0 ? matrix[played][i] : matrix[i][played];
        double t = totals[i];
        if (sign > 0 ? t < best : t > best) {
            best = t;
            current = i;
            k = 1;
        } else if (t == best) {
            k = k + 1;
            if (uniformRandom() < 1.0 / k) current = i;
        }
    }
    return current;
}

double playFictitiously(int na, int nb, const double* const* matrix, double* rowStrategy,
                        double* colStrategy) {
    double* rowTotals = allocDoubles(na);
    double* colTotals = allocDoubles(nb);
    for (int i = 0; i < na; i++) rowTotals[i] = rowStrategy[i] = 0;
    for (int j = 0; j < nb; j++) colTotals[j] = colStrategy[j] = 0;
    int c = startingColumn(na, nb, matrix), r = 0;
    int n = 0, work = 0;
    double vala = 0, valb = 0;
    for (;;) {
        r = fictitiousStep(-1, c, na, matrix, rowTotals, r);
        rowStrategy[r] = rowStrategy[r] + 1;
        c = fictitiousStep(+1, r, nb, matrix, colTotals, c);
        colStrategy[c] = colStrategy[c] + 1;
        n = n + 1;
        vala = rowTotals[r] * (1.0 / n);
        valb = colTotals[c] * (1.0 / n);
        work = work + na + nb;
        check(vala - valb > -BoundsSlack, BoundsOrdered);
        if (std::fabs(vala - valb) < BoundsClose || work >= workLimit) break;
    }
    for (int i = 0; i < na; i++) rowStrategy[i] = rowStrategy[i] / n;
    for (int j = 0; j < nb; j++) colStrategy[j] = colStrategy[j] / n;
    freeArray(rowTotals);
    freeArray(colTotals);
    return (vala + valb) * 0.5;
}

}  // namespace tarn
