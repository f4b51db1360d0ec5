#include "tarnleague/ratings/jointfit.h"

#include <algorithm>
#include <cmath>

#include "exact/linear.h"

namespace tarn {

namespace {

// Natural-log units per Elo point: E = 1 / (1 + exp(-(x_a - x_b))) with x = r ln(10) / 400.
const double PerElo = std::log(10.0) / 400;

// One pair's games as the fit sees them: games, score (clamped off a sweep), its game pairs.
struct PairGames {
    int a, b;
    double games, score;
    const long long* counts;
};

double logistic(double x) {
    return 1 / (1 + std::exp(-x));
}

// ln(logistic(x)), without overflow either way.
double logLogistic(double x) {
    return x > 0 ? -std::log1p(std::exp(-x)) : x - std::log1p(std::exp(x));
}

// True when every player is linked to the anchor through pairs that have played.
bool connected(int players, const std::vector<PairGames>& games, int anchor) {
    std::vector<bool> reached((size_t)players, false);
    reached[anchor] = true;
    for (bool grew = true; grew;) {
        grew = false;
        for (const PairGames& g : games)
            if (reached[g.a] != reached[g.b]) reached[g.a] = reached[g.b] = grew = true;
    }
    return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
}

}  // namespace

FitStatus fitJointElo(int players, const std::vector<FitPair>& pairs, int anchor, JointFit& fit) {
    fit.elo.assign((size_t)players, 0);
    fit.bounds.assign((size_t)players, Bounds{0, 0});
    std::vector<PairGames> games;
    for (const FitPair& p : pairs) {
        PairMoments m = pairMoments(p.counts);
        if (m.pairs == 0) continue;
        double n = 2.0 * (double)m.pairs, score = m.mean * n;
        score = std::min(std::max(score, 0.25), n - 0.25);
        games.push_back({p.first, p.second, n, score, p.counts});
    }
    if (games.empty()) return FitStatus::NoGames;
    if (!connected(players, games, anchor)) return FitStatus::Unconnected;

    // The free players (all but the anchor) and their place in the reduced system.
    int n = players - 1;
    std::vector<int> slot((size_t)players, -1);
    for (int p = 0, s = 0; p < players; p++)
        if (p != anchor) slot[p] = s++;
    std::vector<double> x((size_t)players, 0);  // ratings in natural-log units

    // The information matrix (the negative Hessian of the log-likelihood) at x, reduced.
    auto information = [&](const std::vector<double>& at) {
        std::vector<double> h((size_t)(n * n), 0);
        for (const PairGames& g : games) {
            double e = logistic(at[g.a] - at[g.b]), w = g.games * e * (1 - e);
            int i = slot[g.a], j = slot[g.b];
            if (i >= 0) h[i * n + i] += w;
            if (j >= 0) h[j * n + j] += w;
            if (i >= 0 && j >= 0) h[i * n + j] -= w, h[j * n + i] -= w;
        }
        return h;
    };

    // The log-likelihood of ratings x.
    auto likelihood = [&](const std::vector<double>& at) {
        double l = 0;
        for (const PairGames& g : games) {
            double d = at[g.a] - at[g.b];
            l += g.score * logLogistic(d) + (g.games - g.score) * logLogistic(-d);
        }
        return l;
    };

    // Newton's method on the concave log-likelihood, each step halved until the likelihood
    // does not fall: from all ratings 0, to a step below 1e-6 Elo (far below the tenth of a
    // point printed, and above the rounding of a league of every start state).
    bool converged = n == 0;
    for (int iteration = 0; iteration < 200 && !converged; iteration++) {
        std::vector<double> gradient((size_t)n, 0), step;
        for (const PairGames& g : games) {
            double residual = g.score - g.games * logistic(x[g.a] - x[g.b]);
            if (slot[g.a] >= 0) gradient[slot[g.a]] += residual;
            if (slot[g.b] >= 0) gradient[slot[g.b]] -= residual;
        }
        if (!solveLinearSystem(information(x), gradient, n, step)) return FitStatus::NoConvergence;
        double before = likelihood(x), length = 1, largest = 0;
        std::vector<double> next = x;
        for (int halvings = 0; halvings < 60; halvings++, length /= 2) {
            for (int p = 0; p < players; p++)
                if (slot[p] >= 0) next[p] = x[p] + length * step[slot[p]];
            if (likelihood(next) >= before) break;
        }
        for (int p = 0; p < players; p++)
            if (slot[p] >= 0) largest = std::max(largest, std::fabs(next[p] - x[p]));
        x = next;
        converged = largest / PerElo < 1e-6;
    }
    if (!converged) return FitStatus::NoConvergence;

    // The sandwich covariance: game pairs are the samples, each scoring k/2 points of its
    // two games, its residual k/2 - 2E.
    std::vector<double> meat((size_t)(n * n), 0);
    for (const PairGames& g : games) {
        double e = logistic(x[g.a] - x[g.b]), v = 0;
        for (int k = 0; k < PairOutcomes; k++) {
            double residual = k / 2.0 - 2 * e;
            v += (double)g.counts[k] * residual * residual;
        }
        int i = slot[g.a], j = slot[g.b];
        if (i >= 0) meat[i * n + i] += v;
        if (j >= 0) meat[j * n + j] += v;
        if (i >= 0 && j >= 0) meat[i * n + j] -= v, meat[j * n + i] -= v;
    }
    std::vector<double> h = information(x);
    for (int p = 0; p < players; p++) {
        fit.elo[p] = x[p] / PerElo;
        if (slot[p] < 0) continue;
        // Row slot[p] of H^-1, then the diagonal entry of H^-1 M H^-1.
        std::vector<double> unit((size_t)n, 0), row;
        unit[slot[p]] = 1;
        if (!solveLinearSystem(h, unit, n, row)) return FitStatus::NoConvergence;
        double variance = 0;
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) variance += row[i] * meat[i * n + j] * row[j];
        double half = 1.96 * std::sqrt(std::max(variance, 0.0)) / PerElo;
        fit.bounds[p] = {fit.elo[p] - half, fit.elo[p] + half};
    }
    return FitStatus::Ok;
}

}  // namespace tarn
