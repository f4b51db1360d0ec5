#include "solvei.h"

#include <cmath>
#include <cstdio>

#include "base.h"
#include "random.h"

// With -vv every matrix is shown before it is solved, whatever its shape.
static void printMatrix(int na, int nb, const double* const* matrix) {
    for (int i = 0; i < na; i++) {
        std::printf("\n");
        for (int j = 0; j < nb; j++) std::printf("%7.2f", matrix[i][j]);
    }
    std::printf("\n\n");
}

// The best pure answer to a player fixed on one line. sign +1: the row player is fixed on
// row fixedLine and the column player takes the first smallest of the first count entries;
// sign -1: the column player is fixed on column fixedLine and the row player takes the first
// largest. Zeroes the count entries of responseStrategy, then sets the chosen one and
// fixedStrategy[fixedLine] to 1. Returns the chosen entry.
static double pureResponse(int sign, int fixedLine, int count, const double* const* matrix,
                           double* fixedStrategy, double* responseStrategy) {
    double m = sign * HUGE_VAL;
    int chosen = 0;
    for (int i = 0; i < count; i++) {
        responseStrategy[i] = 0;
        double entry = sign > 0 ? matrix[fixedLine][i] : matrix[i][fixedLine];
        if (sign > 0 ? entry < m : entry > m) {
            m = entry;
            chosen = i;
        }
    }
    check(std::fabs(m) < HUGE_VAL, Check::ResponseFinite);
    fixedStrategy[fixedLine] = 1;
    responseStrategy[chosen] = 1;
    return m;
}

static int sgn(double x) {
    return x < 0 ? -1 : x > 0 ? 1 : 0;
}

// Closed form for 2 x 2: a pure row and/or column when one is at least as good as the other
// in both lines, otherwise the mixed solution of the two indifference equations.
static double solveTwoByTwo(const double* const* matrix, double* rowStrategy, double* colStrategy) {
    double a = matrix[0][0], b = matrix[0][1], c = matrix[1][0], d = matrix[1][1];
    double aMinusB = a - b, dMinusC = d - c, aMinusC = a - c, dMinusB = d - b;
    int p = sgn(aMinusC), q = sgn(dMinusB), r = sgn(aMinusB), s = sgn(dMinusC);
    bool pureRow = !(p == q && p != 0), pureCol = !(r == s && r != 0);
    int i = p < q ? 1 : 0, j = r > s ? 1 : 0;
    if (pureRow && pureCol) {
        rowStrategy[1 - i] = 0;
        rowStrategy[i] = 1;
        colStrategy[1 - j] = 0;
        colStrategy[j] = 1;
        return matrix[i][j];
    }
    if (pureRow) {
        rowStrategy[1 - i] = 0;
        return pureResponse(+1, i, 2, matrix, rowStrategy, colStrategy);
    }
    if (pureCol) {
        colStrategy[1 - j] = 0;
        return pureResponse(-1, j, 2, matrix, colStrategy, rowStrategy);
    }
    double inverseD = 1 / (aMinusB + dMinusC);  // D is not 0 here: both lines are mixed
    rowStrategy[0] = dMinusC * inverseD;
    rowStrategy[1] = aMinusB * inverseD;
    colStrategy[0] = dMinusB * inverseD;
    colStrategy[1] = aMinusC * inverseD;
    return rowStrategy[0] * a + rowStrategy[1] * c;
}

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

// One best-response step of fictitious play, signs as in pureResponse. sign +1: adds row
// `played` to the count column totals and returns the column with the smallest total;
// sign -1: adds column `played` to the count row totals and returns the row with the
// largest. A total equal to the best replaces the choice with probability 1/k, k counting
// the equal totals so far: one draw per tie, in index order. Without any choice (no total
// beats the starting bound) `current` is returned.
static int bestResponseStep(int sign, int played, int count, const double* const* matrix,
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

// Fictitious play: each side answers everything the other has played so far, until the
// upper bound vala and the lower bound valb are within 0.7 or 5200 entries have been read.
// Returns the midpoint of the last bounds; the strategies are the play frequencies.
static double solveIteratively(int na, int nb, const double* const* matrix, double* rowStrategy,
                               double* colStrategy) {
    double* rowTotals = allocDoubles(na);
    double* colTotals = allocDoubles(nb);
    for (int i = 0; i < na; i++) rowTotals[i] = rowStrategy[i] = 0;
    for (int j = 0; j < nb; j++) colTotals[j] = colStrategy[j] = 0;
    int c = startingColumn(na, nb, matrix), r = 0;
    int n = 0, work = 0;
    double vala = 0, valb = 0;
    for (;;) {
        r = bestResponseStep(-1, c, na, matrix, rowTotals, r);
        rowStrategy[r] = rowStrategy[r] + 1;
        c = bestResponseStep(+1, r, nb, matrix, colTotals, c);
        colStrategy[c] = colStrategy[c] + 1;
        n = n + 1;
        vala = rowTotals[r] * (1.0 / n);
        valb = colTotals[c] * (1.0 / n);
        work = work + na + nb;
        check(vala - valb > -1e-9, Check::BoundsOrdered);
        if (std::fabs(vala - valb) < 0.7 || work >= 5200) break;
    }
    for (int i = 0; i < na; i++) rowStrategy[i] = rowStrategy[i] / n;
    for (int j = 0; j < nb; j++) colStrategy[j] = colStrategy[j] / n;
    freeArray(rowTotals);
    freeArray(colTotals);
    return (vala + valb) * 0.5;
}

double solveMatrixGame(int na, int nb, const double* const* matrix, double* rowStrategy,
                       double* colStrategy) {
    check(na > 0 && nb > 0, Check::ShapeNotEmpty);
    if (veryVerbose) printMatrix(na, nb, matrix);
    if (na == 1) return pureResponse(+1, 0, nb, matrix, rowStrategy, colStrategy);
    if (nb == 1) return pureResponse(-1, 0, na, matrix, colStrategy, rowStrategy);
    if (na == 2 && nb == 2) return solveTwoByTwo(matrix, rowStrategy, colStrategy);
    return solveIteratively(na, nb, matrix, rowStrategy, colStrategy);
}
