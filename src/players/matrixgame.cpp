#include "players/matrixgame.h"

#include <cmath>

#include "base/base.h"
#include "base/diagnostics.h"
#include "players/fictitiousplay.h"
#include "players/fractionplay.h"
#include "players/wholeplay.h"

namespace tarn {

// The solver's internal checks beside fictitious play's, with their fixed report texts.
constexpr CheckSite ShapeNotEmpty = {"na > 0 && nb > 0", "solvei", 60};
constexpr CheckSite ResponseFinite = {"fabs(m) < HUGE_VAL", "solvei", 266};

// With -vv every matrix is shown before it is solved, whatever its shape.
static void printMatrix(int na, int nb, const double* const* matrix) {
    for (int i = 0; i < na; i++) {
        printDiagnostic("\n");
        for (int j = 0; j < nb; j++) printDiagnostic("%7.2f", matrix[i][j]);
    }
    printDiagnostic("\n\n");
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
    check(std::fabs(m) < HUGE_VAL, ResponseFinite);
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

// The reference's choice of method by shape, after the check and the print.
static double solveByShape(int na, int nb, const double* const* matrix, double* rowStrategy,
                           double* colStrategy) {
    if (na == 1) return pureResponse(+1, 0, nb, matrix, rowStrategy, colStrategy);
    if (nb == 1) return pureResponse(-1, 0, na, matrix, colStrategy, rowStrategy);
    if (na == 2 && nb == 2) return solveTwoByTwo(matrix, rowStrategy, colStrategy);
    return playFictitiously(na, nb, matrix, rowStrategy, colStrategy);
}

double solveMatrixGameReference(int na, int nb, const double* const* matrix, double* rowStrategy,
                                double* colStrategy) {
    check(na > 0 && nb > 0, ShapeNotEmpty);
    if (veryVerbose) printMatrix(na, nb, matrix);
    return solveByShape(na, nb, matrix, rowStrategy, colStrategy);
}

double solveMatrixGame(int na, int nb, const double* const* matrix, double* rowStrategy,
                       double* colStrategy) {
    check(na > 0 && nb > 0, ShapeNotEmpty);
    if (veryVerbose) printMatrix(na, nb, matrix);
    if (na == nb && na >= 3 && na <= Suitsize) {
        double value;
        if (playWholeSquare(na, matrix, rowStrategy, colStrategy, &value)) return value;
        return playFractionSquare(na, matrix, rowStrategy, colStrategy);
    }
    return solveByShape(na, nb, matrix, rowStrategy, colStrategy);
}

}  // namespace tarn
