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
        if (!(norm > 1e-20 * norm0) || norm == 0) return;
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

// Maximises the entropy of the weights w of the held players over the equalities, with a
// logarithmic barrier for the loose columns: slack_j = sum_i w_i g[j][i] > 0. w starts
// strictly inside and stays there.
void maximiseEntropy(const Equalities& eq, const std::vector<std::vector<double>>& loose,
                     std::vector<double>& w) {
    int m = eq.m;
    auto slack = [&](const std::vector<double>& at, size_t j) {
        double s = 0;
        for (int i = 0; i < m; i++) s += loose[j][i] * at[i];
        return s;
    };
    // The objective: sum w ln w - tau sum ln slack, infinite outside.
    auto objective = [&](const std::vector<double>& at, double tau) {
        double f = 0;
        for (int i = 0; i < m; i++) {
            if (!(at[i] > 0)) return HUGE_VAL;
            f += at[i] * std::log(at[i]);
        }
        for (size_t j = 0; j < loose.size(); j++) {
            double s = slack(at, j);
            if (!(s > 0)) return HUGE_VAL;
            f -= tau * std::log(s);
        }
        return f;
    };
    // The barrier weight starts at a tenth of the smallest slack (at most 1), so the barrier
    // does not drown the entropy where the constraints are close.
    double start = 1;
    for (size_t j = 0; j < loose.size(); j++) start = std::min(start, 0.1 * slack(w, j));
    for (double tau = start; tau >= 1e-10 * 0.99; tau /= 10) {
        for (int iteration = 0; iteration < 100; iteration++) {
            std::vector<double> g((size_t)m), h((size_t)(m * m), 0);
            for (int i = 0; i < m; i++) {
                g[i] = std::log(w[i]) + 1;
                h[i * m + i] = 1 / w[i];
            }
            for (size_t j = 0; j < loose.size(); j++) {
                double s = slack(w, j);
                for (int i = 0; i < m; i++) {
                    g[i] -= tau * loose[j][i] / s;
                    for (int k = 0; k < m; k++)
                        h[i * m + k] += tau * loose[j][i] * loose[j][k] / (s * s);
                }
            }
            // The Newton step within the equalities: (P H P + I - P) d = -P g.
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
            std::vector<double> d;
            if (!solveLinearSystem(k, pg, m, d)) break;  // on to a smaller barrier weight
            eq.project(d);
            double decrease = 0;
            for (int i = 0; i < m; i++) decrease -= g[i] * d[i];
            if (decrease < 1e-15) break;
            // The longest step that stays inside, then halved until the objective falls.
            double step = 1;
            for (int i = 0; i < m; i++)
                if (d[i] < 0) step = std::min(step, -0.99 * w[i] / d[i]);
            for (size_t j = 0; j < loose.size(); j++) {
                double ds = slack(d, j);
                if (ds < 0) step = std::min(step, -0.99 * slack(w, j) / ds);
            }
            double f = objective(w, tau);
            std::vector<double> next((size_t)m);
            for (int halvings = 0; halvings < 60; halvings++, step /= 2) {
                for (int i = 0; i < m; i++) next[i] = w[i] + step * d[i];
                if (objective(next, tau) <= f - 0.25 * step * decrease) break;
            }
            if (!(objective(next, tau) < HUGE_VAL)) break;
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
// left within 1e-4 of tight are made tight and the entropy maximised again; the result is
// kept when it is still inside the other constraints and its entropy no lower.
void polish(const Equalities& equalities, const std::vector<std::vector<double>>& loose,
            std::vector<double>& w) {
    Equalities tighter = equalities;
    std::vector<std::vector<double>> looser;
    for (const std::vector<double>& g : loose) {
        double s = 0;
        for (int k = 0; k < equalities.m; k++) s += g[k] * w[k];
        if (s <= 1e-4)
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
        if (s < -1e-12) return;
    }
    if (entropy(v) >= entropy(w) - 1e-12) w = v;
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
    double scale = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double a = table[i * n + j];
            if (!std::isfinite(a) || a != -table[j * n + i]) return EquilibriumStatus::BadTable;
            scale = std::max(scale, std::fabs(a));
        }
    if (scale == 0) {
        for (double& w : eq.weights) w = 1.0 / n;
        return EquilibriumStatus::Ok;
    }

    // One optimal mixture, then for each player one that holds as much of it as any does,
    // and for each column one that gains as much against it as any does: their average has
    // every player that some optimal mixture holds, and gains against every column that
    // some optimal mixture gains against.
    std::vector<std::vector<double>> found(1);
    if (!solveGame(n, table, found[0])) return EquilibriumStatus::Failed;
    std::vector<bool> held((size_t)n), tight((size_t)n);
    for (int i = 0; i < n; i++) {
        Matrix game = table;
        for (int j = 0; j < n; j++) game[i * n + j] += Perturbation * scale;
        std::vector<double> p;
        if (!solveGame(n, game, p)) return EquilibriumStatus::Failed;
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
        if (!solveGame(n, game, p)) return EquilibriumStatus::Failed;
        tight[j] = against(n, table, p, j) <= Zero * scale;
        found.push_back(p);
    }

    // The held players' weights, starting from the average.
    std::vector<int> players;
    for (int i = 0; i < n; i++)
        if (held[i]) players.push_back(i);
    int m = (int)players.size();
    std::vector<double> w((size_t)m, 0);
    for (const std::vector<double>& p : found)
        for (int k = 0; k < m; k++) w[k] += p[players[k]] / (double)found.size();
    Equalities equalities;
    equalities.m = m;
    equalities.add(std::vector<double>((size_t)m, 1), 1);
    std::vector<std::vector<double>> loose;
    for (int j = 0; j < n; j++) {
        std::vector<double> row((size_t)m);
        for (int k = 0; k < m; k++) row[k] = table[players[k] * n + j] / scale;
        if (tight[j])
            equalities.add(row, 0);
        else
            loose.push_back(row);
    }
    equalities.meet(w);
    for (double v : w)
        if (!(v > 0)) return EquilibriumStatus::Failed;
    for (const std::vector<double>& g : loose) {
        double s = 0;
        for (int k = 0; k < m; k++) s += g[k] * w[k];
        if (!(s > 0)) return EquilibriumStatus::Failed;
    }
    maximiseEntropy(equalities, loose, w);
    polish(equalities, loose, w);

    double sum = 0;
    for (double v : w) sum += v;
    for (int k = 0; k < m; k++) eq.weights[players[k]] = w[k] / sum;
    for (int i = 0; i < n; i++) eq.results[i] = -against(n, table, eq.weights, i);
    for (int i = 0; i < n; i++) {
        eq.ranks[i] = 1;
        for (int k = 0; k < n; k++)
            if (eq.results[k] > eq.results[i] + SameResult * scale) eq.ranks[i]++;
    }
    return EquilibriumStatus::Ok;
}

}  // namespace tarn
