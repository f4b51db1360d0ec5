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
// The maximum-entropy weights meet every constraint to within Meets of the largest entry; a
// loose constraint is made an equality only when the maximum without it would break it by
// more than that. Far below the 1e-6 of a weight printed, far above the rounding of a sum of
// 32 terms.
const double Meets = 1e-12;
// Newton's method on the dual stops once every equality holds to within Solved; a step that
// promises a decrease below Close is taken whole (the dual's rounding hides less than that),
// others are halved at most MostHalvings times; MostIterations steps at most.
const double Solved = 1e-15, Close = 1e-12;
const double Ridge = 1e-15;
const int MostIterations = 200, MostHalvings = 60;

using Matrix = std::vector<double>;
using Rows = std::vector<std::vector<double>>;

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

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) sum += a[i] * b[i];
    return sum;
}

// Linear equalities row . w = target, kept as an orthonormal basis of their rows' span
// (modified Gram-Schmidt, dependent rows dropped) with the targets carried along.
struct Equalities {
    Rows rows;
    std::vector<double> targets;

    void add(std::vector<double> row, double target) {
        double norm0 = dot(row, row);
        for (size_t k = 0; k < rows.size(); k++) {
            double d = dot(rows[k], row);
            for (size_t i = 0; i < row.size(); i++) row[i] -= d * rows[k][i];
            target -= d * targets[k];
        }
        double norm = dot(row, row);
        if (!(norm > DependentRow * norm0) || norm == 0) return;
        norm = std::sqrt(norm);
        for (double& v : row) v /= norm;
        rows.push_back(row);
        targets.push_back(target / norm);
    }
};

// The weights exp(x_i) normalised, and the log of their sum.
double softmax(const std::vector<double>& x, std::vector<double>& w) {
    double top = *std::max_element(x.begin(), x.end()), sum = 0;
    w.resize(x.size());
    for (size_t i = 0; i < x.size(); i++) sum += w[i] = std::exp(x[i] - top);
    for (double& v : w) v /= sum;
    return top + std::log(sum);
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
// for each column one that gains as much against it as any does: every player that some
// optimal mixture holds is held, and every column that some optimal mixture gains against
// is loose (the others are tight). False when the solver fails.
bool optimalMixtures(int n, const Matrix& table, double scale, std::vector<bool>& held,
                     std::vector<bool>& tight) {
    std::vector<double> first;
    if (!solveGame(n, table, first)) return false;
    held.assign((size_t)n, false);
    tight.assign((size_t)n, false);
    for (int i = 0; i < n; i++) {
        Matrix game = table;
        for (int j = 0; j < n; j++) game[i * n + j] += Perturbation * scale;
        std::vector<double> p;
        if (!solveGame(n, game, p)) return false;
        held[i] = p[i] > Zero || first[i] > Zero;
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
    }
    return true;
}

// The entropy problem on the held players: the rows of the tight columns (each gets exactly
// 0) and of the loose ones (each at least 0), entries scaled by the largest.
struct HeldProblem {
    std::vector<int> players;
    Rows tight, loose;
};

HeldProblem heldProblem(int n, const Matrix& table, double scale, const std::vector<bool>& held,
                        const std::vector<bool>& tight) {
    HeldProblem problem;
    for (int i = 0; i < n; i++)
        if (held[i]) problem.players.push_back(i);
    for (int j = 0; j < n; j++) {
        std::vector<double> row;
        for (int i : problem.players) row.push_back(table[i * n + j] / scale);
        (tight[j] ? problem.tight : problem.loose).push_back(row);
    }
    return problem;
}

// The dual of the entropy's maximum over the optimal mixtures: the weights are exp(x)
// normalised, x = sum_a theta_a r_a over the rows r (an orthonormal basis of the tight rows,
// theta free, then the loose rows, theta at least 0), and theta minimises the log of the
// weights' sum plus Ridge/2 times the sum of the loose rows' theta squared. Its gradient is
// each row's value at the weights (plus Ridge theta for a loose row): 0 for a tight row and
// for a loose one whose theta is above 0 (it holds as an equality there, to within Ridge
// theta), and the value at least 0 for the others. The ridge keeps the Newton steps defined
// where loose rows depend on one another.
struct Dual {
    Rows rows;
    size_t bounded = 0;           // rows from here are loose
    size_t m = 0;                 // players
    std::vector<double> targets;  // of the tight rows; 0 for the loose
    std::vector<double> theta, w, g;
    double f = 0;

    void weigh() {
        std::vector<double> x(m, 0);
        for (size_t a = 0; a < rows.size(); a++)
            for (size_t i = 0; i < m; i++) x[i] += theta[a] * rows[a][i];
        f = softmax(x, w);
        g.resize(rows.size());
        for (size_t a = 0; a < rows.size(); a++) {
            g[a] = dot(rows[a], w) - targets[a];
            f -= theta[a] * targets[a];
            if (a >= bounded) g[a] += Ridge * theta[a], f += Ridge / 2 * theta[a] * theta[a];
        }
    }
    bool tight(size_t a) const { return a < bounded || theta[a] > 0; }
};

// The rows of the dual that a Newton step moves: the tight ones, and once they hold, the
// loose ones held as equalities and those the weights break by more than Meets.
std::vector<size_t> moving(const Dual& d) {
    std::vector<size_t> free;
    bool onFace = true;
    for (size_t a = 0; a < d.bounded; a++) {
        free.push_back(a);
        onFace = onFace && std::fabs(d.g[a]) <= Close;
    }
    for (size_t a = d.bounded; a < d.rows.size() && onFace; a++)
        if (d.tight(a) || d.g[a] < -Meets) free.push_back(a);
    return free;
}

// A row's mean at the weights.
double mean(const Dual& d, size_t a) {
    return dot(d.rows[a], d.w);
}

// The Newton step on the rows that move, whose Hessian is the weights' covariance of them
// (plus the ridge); false when it is singular.
bool newtonStep(const Dual& d, const std::vector<size_t>& free, std::vector<double>& step) {
    size_t k = free.size();
    std::vector<double> h(k * k), minus(k);
    for (size_t a = 0; a < k; a++) {
        minus[a] = -d.g[free[a]];
        for (size_t b = 0; b < k; b++) {
            double s = 0;
            for (size_t i = 0; i < d.m; i++) s += d.w[i] * d.rows[free[a]][i] * d.rows[free[b]][i];
            h[a * k + b] = s - mean(d, free[a]) * mean(d, free[b]);
        }
        if (free[a] >= d.bounded) h[a * k + a] += Ridge;
    }
    return solveLinearSystem(h, minus, (int)k, step);
}

// Whether the weights are the maximum: every row held as an equality within Solved of it,
// every other met to within Meets.
bool solved(const Dual& d) {
    for (size_t a = 0; a < d.rows.size(); a++)
        if (d.tight(a) ? std::fabs(d.g[a]) > Solved : d.g[a] < -Meets) return false;
    return true;
}

// The dual of the problem: the tight rows orthonormal to one another and to the sum of the
// weights (which the dual keeps at 1 itself), then the loose rows; theta 0.
Dual dualOf(const HeldProblem& problem) {
    Dual d;
    d.m = problem.players.size();
    Equalities tight;
    tight.add(std::vector<double>(d.m, 1), 1);
    for (const std::vector<double>& row : problem.tight) tight.add(row, 0);
    d.rows.assign(tight.rows.begin() + 1, tight.rows.end());
    d.targets.assign(tight.targets.begin() + 1, tight.targets.end());
    d.bounded = d.rows.size();
    d.rows.insert(d.rows.end(), problem.loose.begin(), problem.loose.end());
    d.targets.resize(d.rows.size(), 0);
    d.theta.assign(d.rows.size(), 0);
    d.weigh();
    return d;
}

// The Newton step of the rows that move (a loose row at its bound whose step points below it
// stays out) and how long it may be: to where a loose row's theta reaches 0 (stops), at most
// whole. False when the step is singular or promises no decrease.
bool projectedStep(const Dual& d, std::vector<size_t>& free, std::vector<double>& step,
                   double& longest, size_t& stops, double& decrease) {
    if (!newtonStep(d, free, step)) return false;
    for (size_t a = 0; a < free.size(); a++)
        if (free[a] >= d.bounded && d.theta[free[a]] == 0 && step[a] < 0) {
            free.erase(free.begin() + (long)a);
            if (!newtonStep(d, free, step)) return false;
            a = (size_t)-1;
        }
    longest = 1, decrease = 0, stops = free.size();
    for (size_t a = 0; a < free.size(); a++) {
        decrease -= d.g[free[a]] * step[a];
        if (free[a] >= d.bounded && step[a] < 0 && -d.theta[free[a]] / step[a] < longest)
            longest = -d.theta[free[a]] / step[a], stops = a;
    }
    return decrease >= 0;
}

// The weights of greatest entropy over the optimal mixtures, by projected Newton steps on the
// dual: the rows that move are stepped together, the step cut where a loose row's theta would
// fall below 0 and halved until the dual falls by a quarter of what it promises; once that is
// below what the dual's rounding can show (Close), the step is taken whole. A loose row is so
// held as an equality exactly when the maximum needs it (its theta, the Lagrange multiplier,
// is above 0), and every other is met to within Meets. False when it does not converge.
bool maximiseEntropy(const HeldProblem& problem, std::vector<double>& w) {
    Dual d = dualOf(problem);
    for (int iteration = 0; iteration < MostIterations; iteration++) {
        if (solved(d)) {
            w = d.w;
            return true;
        }
        std::vector<size_t> free = moving(d);
        std::vector<double> step;
        double longest = 1, decrease = 0;
        size_t stops = 0;
        if (!projectedStep(d, free, step, longest, stops, decrease)) return false;
        Dual next = d;
        for (double t = longest, halvings = 0; halvings <= MostHalvings; halvings++, t /= 2) {
            next.theta = d.theta;
            for (size_t a = 0; a < free.size(); a++) next.theta[free[a]] += t * step[a];
            if (t == longest && stops < free.size()) next.theta[free[stops]] = 0;
            for (size_t a = d.bounded; a < d.rows.size(); a++)
                next.theta[a] = std::max(next.theta[a], 0.0);
            next.weigh();
            if (t * decrease < Close || next.f <= d.f - 0.25 * t * decrease) break;
        }
        if (!std::isfinite(next.f)) return false;
        d = next;
    }
    return false;
}

// Groups the players whose rows are the same (copies of one another by their results, who
// tie each other): group[i] is the first player of i's group.
std::vector<int> copiesOf(int n, const Matrix& table) {
    std::vector<int> group((size_t)n);
    for (int i = 0; i < n; i++) {
        group[i] = i;
        for (int k = 0; k < i && group[i] == i; k++)
            if (group[k] == k && std::equal(table.begin() + i * n, table.begin() + (i + 1) * n,
                                            table.begin() + k * n))
                group[i] = k;
    }
    return group;
}

// The equilibrium's weights for a table whose players are all different: the players some
// optimal mixture holds, the columns tight in all, then the entropy's maximum.
bool distinctWeights(int n, const Matrix& table, double scale, std::vector<double>& weights) {
    weights.assign((size_t)n, 0);
    if (scale == 0) {
        for (double& w : weights) w = 1.0 / n;
        return true;
    }
    std::vector<bool> held, tight;
    if (!optimalMixtures(n, table, scale, held, tight)) return false;
    HeldProblem problem = heldProblem(n, table, scale, held, tight);
    std::vector<double> w;
    if (!maximiseEntropy(problem, w)) return false;
    for (size_t k = 0; k < problem.players.size(); k++) weights[problem.players[k]] = w[k];
    return true;
}

// Every player's result against the weights, and the ranks of the results.
void rate(int n, const Matrix& table, double scale, Equilibrium& eq) {
    for (int i = 0; i < n; i++) eq.results[i] = -against(n, table, eq.weights, i);
    for (int i = 0; i < n; i++) {
        eq.ranks[i] = 1;
        for (int k = 0; k < n; k++)
            if (eq.results[k] > eq.results[i] + SameResult * scale) eq.ranks[i]++;
    }
}

}  // namespace

double copiesWeight(const Equilibrium& eq, int player) {
    double sum = 0;
    for (size_t i = 0; i < eq.copyOf.size(); i++)
        if (eq.copyOf[i] == eq.copyOf[player]) sum += eq.weights[i];
    return sum;
}

int equilibriumMaxPlayers() {
    return ZeroSumMaxLines;
}

EquilibriumStatus leagueEquilibrium(int n, const std::vector<double>& table, Equilibrium& eq) {
    eq.weights.assign((size_t)std::max(n, 0), 0);
    eq.results.assign((size_t)std::max(n, 0), 0);
    eq.ranks.assign((size_t)std::max(n, 0), 1);
    eq.copyOf.resize((size_t)std::max(n, 0));
    for (int i = 0; i < n; i++) eq.copyOf[i] = i;
    if (n < 1 || n > ZeroSumMaxLines || table.size() != (size_t)(n * n))
        return EquilibriumStatus::BadTable;
    double scale = tableScale(n, table);
    if (scale < 0) return EquilibriumStatus::BadTable;
    // The copies stand as one player; they share its weight evenly.
    std::vector<int> group = copiesOf(n, table), distinct, size((size_t)n, 0);
    eq.copyOf = group;
    for (int i = 0; i < n; i++) {
        if (group[i] == i) distinct.push_back(i);
        size[group[i]]++;
    }
    int m = (int)distinct.size();
    Matrix reduced((size_t)(m * m));
    for (int a = 0; a < m; a++)
        for (int b = 0; b < m; b++) reduced[a * m + b] = table[distinct[a] * n + distinct[b]];
    std::vector<double> w;
    if (!distinctWeights(m, reduced, scale, w)) return EquilibriumStatus::Failed;
    for (int a = 0; a < m; a++)
        for (int i = 0; i < n; i++)
            if (group[i] == distinct[a]) eq.weights[i] = w[a] / size[distinct[a]];
    rate(n, table, scale, eq);
    return EquilibriumStatus::Ok;
}

}  // namespace tarn
