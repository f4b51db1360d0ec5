#include "tarnleague/ratings/equilibrium.h"

#include <algorithm>
#include <cmath>

#include "exact/linear.h"
#include "exact/zerosum.h"

namespace tarn {

namespace {

// A perturbed game moves the value by at most this share of the largest entry: small enough
// that its solutions are optimal in the table's own game, for the tables of a league.
const double Perturbation = 1e-6;
// A weight or a slack at most this share of the largest entry counts as zero.
const double Zero = 1e-9;
// Results closer than this share of the largest entry share a rank.
const double SameResult = 1e-7;
// A constraint's row left with less than this share of its squared norm once the rows
// before it are taken out depends on them, and is dropped.
const double DependentRow = 1e-20;
// The barrier weight is brought down by tenths to SmallestBarrier (the loop's bound is a
// little below it, so that rounding of the tenths does not skip the last).
const double SmallestBarrier = 1e-10;
// A Newton step that would lower the objective by less than NoDecrease ends the barrier
// weight's iterations, which are MostIterations at most, each step halved at most
// MostHalvings times.
const double NoDecrease = 1e-15;
const int MostIterations = 100, MostHalvings = 60;
// After the barrier, a loose column within NearlyTight (of the largest entry) is made tight;
// the weights so found are kept when no column is beyond InsideMargin of its bound and their
// entropy is not lower by more than InsideMargin.
const double NearlyTight = 1e-4;
const double InsideMargin = 1e-12;

using Matrix = std::vector<double>;

// Solves the game; false when the solver finds no accurate solution.
bool solveGame(int n, const Matrix& game, std::vector<double>& mixture) {
    std::vector<double> column((size_t)n);
    mixture.assign((size_t)n, 0);
    double value = 0;
    return solveZeroSumGame(n, n, game.data(), n, mixture.data(), column.data(), &value) ==
           ZeroSumStatus::Solved;
}

// What the mixture guarantees against column j: sum_i p_i table[i][j].
double against(int n, const Matrix& table, const std::vector<double>& p, int j) {
    double sum = 0;
    for (int i = 0; i < n; i++) sum += p[i] * table[i * n + j];
    return sum;
}

// The equality constraints on the held players' weights w (m of them): their sum is 1 and
// every tight column j gets exactly 0. Kept as an orthonormal basis of their rows (modified
// Gram-Schmidt, dependent rows dropped) with the right-hand sides carried along.
struct Equalities {
    int m = 0;
    std::vector<std::vector<double>> rows;
    std::vector<double> targets;

    void add(std::vector<double> row, double target) {
        double norm0 = 0;
        for (double v : row) norm0 += v * v;
        for (size_t k = 0; k < rows.size(); k++) {
            double dot = 0;
            for (int i = 0; i < m; i++) dot += rows[k][i] * row[i];
            for (int i = 0; i < m; i++) row[i] -= dot * rows[k][i];
            target -= dot * targets[k];
        }
        double norm = 0;
        for (double v : row) norm += v * v;
        if (!(norm > DependentRow * norm0) || norm == 0) return;
        norm = std::sqrt(norm);
        for (double& v : row) v /= norm;
        rows.push_back(row);
        targets.push_back(target / norm);
    }

    // Removes the part of d that the constraints' rows span.
    void project(std::vector<double>& d) const {
        for (const std::vector<double>& q : rows) {
            double dot = 0;
            for (int i = 0; i < m; i++) dot += q[i] * d[i];
            for (int i = 0; i < m; i++) d[i] -= dot * q[i];
        }
    }

    // Moves w onto the constraints, along their rows.
    void meet(std::vector<double>& w) const {
        for (size_t k = 0; k < rows.size(); k++) {
            double dot = 0;
            for (int i = 0; i < m; i++) dot += rows[k][i] * w[i];
            for (int i = 0; i < m; i++) w[i] += (targets[k] - dot) * rows[k][i];
        }
    }
};

// The slack of loose column j at weights at: sum_i at_i g[j][i].
double slack(const std::vector<std::vector<double>>& loose, const std::vector<double>& at,
             size_t j) {
    double s = 0;
    for (size_t i = 0; i < at.size(); i++) s += loose[j][i] * at[i];
    return s;
}

// The barrier objective: sum w ln w - tau sum ln slack, infinite outside.
double objective(const std::vector<std::vector<double>>& loose, const std::vector<double>& at,
                 double tau) {
    double f = 0;
    for (double v : at) {
        if (!(v > 0)) return HUGE_VAL;
        f += v * std::log(v);
    }
    for (size_t j = 0; j < loose.size(); j++) {
        double s = slack(loose, at, j);
        if (!(s > 0)) return HUGE_VAL;
        f -= tau * std::log(s);
    }
    return f;
}

// The Newton step of the barrier objective at w within the equalities, (P H P + I - P) d =
// -P g, and the objective's gradient g; false when the system is singular.
bool newtonDirection(const Equalities& eq, const std::vector<std::vector<double>>& loose,
                     const std::vector<double>& w, double tau, std::vector<double>& g,
                     std::vector<double>& d) {
    int m = eq.m;
    std::vector<double> h((size_t)(m * m), 0);
    g.assign((size_t)m, 0);
    for (int i = 0; i < m; i++) {
        g[i] = std::log(w[i]) + 1;
        h[i * m + i] = 1 / w[i];
    }
    for (size_t j = 0; j < loose.size(); j++) {
        double s = slack(loose, w, j);
        for (int i = 0; i < m; i++) {
            g[i] -= tau * loose[j][i] / s;
            for (int k = 0; k < m; k++) h[i * m + k] += tau * loose[j][i] * loose[j][k] / (s * s);
        }
    }
    std::vector<double> pg = g;
    eq.project(pg);
    std::vector<double> k((size_t)(m * m));
    for (int c = 0; c < m; c++) {
        std::vector<double> e((size_t)m, 0);
        e[c] = 1;
        eq.project(e);  // P e_c
        std::vector<double> he((size_t)m, 0);
        for (int i = 0; i < m; i++)
            for (int l = 0; l < m; l++) he[i] += h[i * m + l] * e[l];
        eq.project(he);  // P H P e_c
        for (int i = 0; i < m; i++) k[i * m + c] = he[i] + ((i == c ? 1.0 : 0.0) - e[i]);
    }
    for (double& v : pg) v = -v;
    if (!solveLinearSystem(k, pg, m, d)) return false;
    eq.project(d);
    return true;
}

// The weights a step along d from w: the longest step that stays inside, then halved until
// the objective falls by a quarter of what the step promises.
std::vector<double> stepInside(const std::vector<std::vector<double>>& loose,
                               const std::vector<double>& w, const std::vector<double>& d,
                               double tau, double decrease) {
    int m = (int)w.size();
    double step = 1;
    for (int i = 0; i < m; i++)
        if (d[i] < 0) step = std::min(step, -0.99 * w[i] / d[i]);
    for (size_t j = 0; j < loose.size(); j++) {
        double ds = slack(loose, d, j);
        if (ds < 0) step = std::min(step, -0.99 * slack(loose, w, j) / ds);
    }
    double f = objective(loose, w, tau);
    std::vector<double> next((size_t)m);
    for (int halvings = 0; halvings < MostHalvings; halvings++, step /= 2) {
        for (int i = 0; i < m; i++) next[i] = w[i] + step * d[i];
        if (objective(loose, next, tau) <= f - 0.25 * step * decrease) break;
    }
    return next;
}

// Maximises the entropy of the weights w of the held players over the equalities, with a
// logarithmic barrier for the loose columns: slack_j = sum_i w_i g[j][i] > 0. w starts
// strictly inside and stays there.
void maximiseEntropy(const Equalities& eq, const std::vector<std::vector<double>>& loose,
                     std::vector<double>& w) {
    int m = eq.m;
    // The barrier weight starts at a tenth of the smallest slack (at most 1), so the barrier
    // does not drown the entropy where the constraints are close.
    double start = 1;
    for (size_t j = 0; j < loose.size(); j++) start = std::min(start, 0.1 * slack(loose, w, j));
    for (double tau = start; tau >= SmallestBarrier * 0.99; tau /= 10) {
        for (int iteration = 0; iteration < MostIterations; iteration++) {
            std::vector<double> g, d;
            if (!newtonDirection(eq, loose, w, tau, g, d)) break;  // on to a smaller weight
            double decrease = 0;
            for (int i = 0; i < m; i++) decrease -= g[i] * d[i];
            if (decrease < NoDecrease) break;
            std::vector<double> next = stepInside(loose, w, d, tau, decrease);
            if (!(objective(loose, next, tau) < HUGE_VAL)) break;
            w = next;
        }
    }
}

// The entropy of the weights.
double entropy(const std::vector<double>& w) {
    double h = 0;
    for (double v : w) h -= v > 0 ? v * std::log(v) : 0;
    return h;
}

// The barrier leaves a constraint that is tight at the maximum a little loose (by the
// square root of its last weight where the entropy alone would stop on it): the columns
// left within NearlyTight of tight are made tight and the entropy maximised again; the result
// is kept when it is still inside the other constraints and its entropy no lower.
void polish(const Equalities& equalities, const std::vector<std::vector<double>>& loose,
            std::vector<double>& w) {
    Equalities tighter = equalities;
    std::vector<std::vector<double>> looser;
    for (const std::vector<double>& g : loose) {
        double s = 0;
        for (int k = 0; k < equalities.m; k++) s += g[k] * w[k];
        if (s <= NearlyTight)
            tighter.add(g, 0);
        else
            looser.push_back(g);
    }
    if (looser.size() == loose.size()) return;
    std::vector<double> v = w;
    tighter.meet(v);
    for (double x : v)
        if (!(x > 0)) return;
    for (const std::vector<double>& g : looser) {
        double s = 0;
        for (int k = 0; k < equalities.m; k++) s += g[k] * v[k];
        if (!(s > 0)) return;
    }
    maximiseEntropy(tighter, looser, v);
    for (const std::vector<double>& g : loose) {
        double s = 0;
        for (int k = 0; k < equalities.m; k++) s += g[k] * v[k];
        if (s < -InsideMargin) return;
    }
    if (entropy(v) >= entropy(w) - InsideMargin) w = v;
}

// The table's largest entry, or -1 when it is not antisymmetric or holds an entry that is
// not finite.
double tableScale(int n, const std::vector<double>& table) {
    double scale = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double a = table[i * n + j];
            if (!std::isfinite(a) || a != -table[j * n + i]) return -1;
            scale = std::max(scale, std::fabs(a));
        }
    return scale;
}

// One optimal mixture, then for each player one that holds as much of it as any does, and
// for each column one that gains as much against it as any does: their average has every
// player that some optimal mixture holds (held), and gains against every column that some
// optimal mixture gains against (the others are tight). False when the solver fails.
bool optimalMixtures(int n, const Matrix& table, double scale,
                     std::vector<std::vector<double>>& found, std::vector<bool>& held,
                     std::vector<bool>& tight) {
    found.assign(1, std::vector<double>());
    if (!solveGame(n, table, found[0])) return false;
    held.assign((size_t)n, false);
    tight.assign((size_t)n, false);
    for (int i = 0; i < n; i++) {
        Matrix game = table;
        for (int j = 0; j < n; j++) game[i * n + j] += Perturbation * scale;
        std::vector<double> p;
        if (!solveGame(n, game, p)) return false;
        held[i] = p[i] > Zero || found[0][i] > Zero;
        found.push_back(p);
    }
    for (int j = 0; j < n; j++) {
        if (held[j]) {
            tight[j] = true;  // a held player's column is tight in every optimal mixture
            continue;
        }
        Matrix game = table;
        for (int k = 0; k < n; k++)
            for (int l = 0; l < n; l++) game[k * n + l] += Perturbation * table[k * n + j];
        std::vector<double> p;
        if (!solveGame(n, game, p)) return false;
        tight[j] = against(n, table, p, j) <= Zero * scale;
        found.push_back(p);
    }
    return true;
}

// The entropy problem on the held players: their weights, the equalities (the weights sum
// to 1, every tight column gets 0) and the loose columns, entries scaled by the largest.
struct HeldProblem {
    std::vector<int> players;
    std::vector<double> w;
    Equalities equalities;
    std::vector<std::vector<double>> loose;
};

// Sets up the held players' problem, the weights starting from the average of the mixtures
// found and moved onto the equalities; false when that start is not strictly inside.
bool heldProblem(int n, const Matrix& table, double scale,
                 const std::vector<std::vector<double>>& found, const std::vector<bool>& held,
                 const std::vector<bool>& tight, HeldProblem& problem) {
    std::vector<int>& players = problem.players;
    for (int i = 0; i < n; i++)
        if (held[i]) players.push_back(i);
    int m = (int)players.size();
    std::vector<double>& w = problem.w;
    w.assign((size_t)m, 0);
    for (const std::vector<double>& p : found)
        for (int k = 0; k < m; k++) w[k] += p[players[k]] / (double)found.size();
    problem.equalities.m = m;
    problem.equalities.add(std::vector<double>((size_t)m, 1), 1);
    for (int j = 0; j < n; j++) {
        std::vector<double> row((size_t)m);
        for (int k = 0; k < m; k++) row[k] = table[players[k] * n + j] / scale;
        if (tight[j])
            problem.equalities.add(row, 0);
        else
            problem.loose.push_back(row);
    }
    problem.equalities.meet(w);
    for (double v : w)
        if (!(v > 0)) return false;
    for (const std::vector<double>& g : problem.loose) {
        double s = 0;
        for (int k = 0; k < m; k++) s += g[k] * w[k];
        if (!(s > 0)) return false;
    }
    return true;
}

// The equilibrium of the held players' weights: the weights normalised, every player's
// result against them, and the ranks of the results.
void rate(int n, const Matrix& table, double scale, const HeldProblem& problem, Equilibrium& eq) {
    double sum = 0;
    for (double v : problem.w) sum += v;
    for (size_t k = 0; k < problem.players.size(); k++)
        eq.weights[problem.players[k]] = problem.w[k] / sum;
    for (int i = 0; i < n; i++) eq.results[i] = -against(n, table, eq.weights, i);
    for (int i = 0; i < n; i++) {
        eq.ranks[i] = 1;
        for (int k = 0; k < n; k++)
            if (eq.results[k] > eq.results[i] + SameResult * scale) eq.ranks[i]++;
    }
}

}  // namespace

int equilibriumMaxPlayers() {
    return ZeroSumMaxLines;
}

EquilibriumStatus leagueEquilibrium(int n, const std::vector<double>& table, Equilibrium& eq) {
    eq.weights.assign((size_t)std::max(n, 0), 0);
    eq.results.assign((size_t)std::max(n, 0), 0);
    eq.ranks.assign((size_t)std::max(n, 0), 1);
    if (n < 1 || n > ZeroSumMaxLines || table.size() != (size_t)(n * n))
        return EquilibriumStatus::BadTable;
    double scale = tableScale(n, table);
    if (scale < 0) return EquilibriumStatus::BadTable;
    if (scale == 0) {
        for (double& w : eq.weights) w = 1.0 / n;
        return EquilibriumStatus::Ok;
    }
    std::vector<std::vector<double>> found;
    std::vector<bool> held, tight;
    HeldProblem problem;
    if (!optimalMixtures(n, table, scale, found, held, tight) ||
        !heldProblem(n, table, scale, found, held, tight, problem))
        return EquilibriumStatus::Failed;
    maximiseEntropy(problem.equalities, problem.loose, problem.w);
    polish(problem.equalities, problem.loose, problem.w);
    rate(n, table, scale, problem, eq);
    return EquilibriumStatus::Ok;
}

}  // namespace tarn
