#include "tarnleague/ratings/jointfit.h"

#include <algorithm>
#include <cmath>

#include "exact/linear.h"

namespace tarn {

namespace {

// Natural-log units per Elo point: E = 1 / (1 + exp(-(x_a - x_b))) with x = r ln(10) / 400.
const double PerElo = std::log(10.0) / 400;

// Newton's method stops at a step below StepTolerance Elo: far below the tenth of a point
// printed, and above the rounding of a league of every start state. It is given at most
// MostIterations steps, each halved at most MostHalvings times.
const double StepTolerance = 1e-6;
const int MostIterations = 200, MostHalvings = 60;

// A clean sweep counts as SweepShortfall of a game short of one, as scoreToElo has it.
const double SweepShortfall = 0.25;

// One pair's games as the fit sees them: games, score (clamped off a sweep), its game pairs.
struct PairGames {
    int a, b;
    double games, score;
    const long long* counts;
    const std::vector<PairOutcome>* outcomes;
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

// The pairs that have played, as the fit sees them.
std::vector<PairGames> playedPairs(const std::vector<FitPair>& pairs) {
    std::vector<PairGames> games;
    for (const FitPair& p : pairs) {
        PairMoments m = pairMoments(p.counts);
        if (m.pairs == 0) continue;
        double n = 2.0 * (double)m.pairs, score = m.mean * n;
        score = std::min(std::max(score, SweepShortfall), n - SweepShortfall);
        games.push_back({p.first, p.second, n, score, p.counts, p.outcomes});
    }
    return games;
}

// The reduced system: the free players (all but the anchor) and their place in it.
struct System {
    int players, n;
    std::vector<int> slot;  // by player, -1 for the anchor
    const std::vector<PairGames>& games;
};

System systemOf(int players, int anchor, const std::vector<PairGames>& games) {
    System s{players, players - 1, std::vector<int>((size_t)players, -1), games};
    for (int p = 0, k = 0; p < players; p++)
        if (p != anchor) s.slot[p] = k++;
    return s;
}

// Adds w to the reduced entries of pair g: +w on the diagonal of each free player, -w across.
void addPairEntries(const System& s, const PairGames& g, double w, std::vector<double>& m) {
    int i = s.slot[g.a], j = s.slot[g.b], n = s.n;
    if (i >= 0) m[i * n + i] += w;
    if (j >= 0) m[j * n + j] += w;
    if (i >= 0 && j >= 0) m[i * n + j] -= w, m[j * n + i] -= w;
}

// The information matrix (the negative Hessian of the log-likelihood) at ratings at, reduced.
std::vector<double> information(const System& s, const std::vector<double>& at) {
    std::vector<double> h((size_t)(s.n * s.n), 0);
    for (const PairGames& g : s.games) {
        double e = logistic(at[g.a] - at[g.b]), w = g.games * e * (1 - e);
        addPairEntries(s, g, w, h);
    }
    return h;
}

// The log-likelihood of ratings at.
double likelihood(const System& s, const std::vector<double>& at) {
    double l = 0;
    for (const PairGames& g : s.games) {
        double d = at[g.a] - at[g.b];
        l += g.score * logLogistic(d) + (g.games - g.score) * logLogistic(-d);
    }
    return l;
}

// One step of Newton's method from x, halved until the likelihood does not fall; false when
// the system is singular. largest gets the largest change of a rating.
bool newtonStep(const System& s, std::vector<double>& x, double& largest) {
    std::vector<double> gradient((size_t)s.n, 0), step;
    for (const PairGames& g : s.games) {
        double residual = g.score - g.games * logistic(x[g.a] - x[g.b]);
        if (s.slot[g.a] >= 0) gradient[s.slot[g.a]] += residual;
        if (s.slot[g.b] >= 0) gradient[s.slot[g.b]] -= residual;
    }
    if (!solveLinearSystem(information(s, x), gradient, s.n, step)) return false;
    double before = likelihood(s, x), length = 1;
    std::vector<double> next = x;
    for (int halvings = 0; halvings < MostHalvings; halvings++, length /= 2) {
        for (int p = 0; p < s.players; p++)
            if (s.slot[p] >= 0) next[p] = x[p] + length * step[s.slot[p]];
        if (likelihood(s, next) >= before) break;
    }
    largest = 0;
    for (int p = 0; p < s.players; p++)
        if (s.slot[p] >= 0) largest = std::max(largest, std::fabs(next[p] - x[p]));
    x = next;
    return true;
}

// The ratings of greatest likelihood (natural-log units), by Newton's method on the concave
// log-likelihood from all ratings 0; false when it does not converge.
bool maximiseLikelihood(const System& s, std::vector<double>& x) {
    x.assign((size_t)s.players, 0);
    bool converged = s.n == 0;
    for (int iteration = 0; iteration < MostIterations && !converged; iteration++) {
        double largest = 0;
        if (!newtonStep(s, x, largest)) return false;
        converged = largest / PerElo < StepTolerance;
    }
    return converged;
}

// The meat of the sandwich covariance with game pairs as the samples, each scoring k/2
// points of its two games, its residual k/2 - 2E.
std::vector<double> pairResiduals(const System& s, const std::vector<double>& x) {
    std::vector<double> meat((size_t)(s.n * s.n), 0);
    for (const PairGames& g : s.games) {
        double e = logistic(x[g.a] - x[g.b]), v = 0;
        for (int k = 0; k < PairOutcomes; k++) {
            double residual = k / 2.0 - 2 * e;
            v += (double)g.counts[k] * residual * residual;
        }
        addPairEntries(s, g, v, meat);
    }
    return meat;
}

// The meat with start states as the samples: at each place of the sequence, the residuals of
// every pair's game pair there added up by player (+ for the first, - for the second), and
// their outer product.
std::vector<double> stateResiduals(const System& s, const std::vector<double>& x) {
    std::vector<double> meat((size_t)(s.n * s.n), 0), e;
    size_t places = 0;
    for (const PairGames& g : s.games) {
        e.push_back(logistic(x[g.a] - x[g.b]));
        places = std::max(places, g.outcomes->size());
    }
    std::vector<double> sum((size_t)s.n);
    for (size_t place = 0; place < places; place++) {
        std::fill(sum.begin(), sum.end(), 0);
        for (size_t k = 0; k < s.games.size(); k++) {
            const PairGames& g = s.games[k];
            if (place >= g.outcomes->size() || (*g.outcomes)[place].halfPoints == NoOutcome)
                continue;
            double residual = (*g.outcomes)[place].halfPoints / 2.0 - 2 * e[k];
            if (s.slot[g.a] >= 0) sum[s.slot[g.a]] += residual;
            if (s.slot[g.b] >= 0) sum[s.slot[g.b]] -= residual;
        }
        for (int i = 0; i < s.n; i++)
            for (int j = 0; j < s.n; j++) meat[i * s.n + j] += sum[i] * sum[j];
    }
    return meat;
}

// The meat of the samples the fit has: start states when every pair's game pairs are known
// by place, else game pairs.
std::vector<double> meatOf(const System& s, const std::vector<double>& x) {
    for (const PairGames& g : s.games)
        if (g.outcomes == nullptr) return pairResiduals(s, x);
    return stateResiduals(s, x);
}

// Every rating in Elo and its 95% interval, from the diagonal of H^-1 M H^-1; false when H
// is singular.
bool sandwichBounds(const System& s, const std::vector<double>& x, JointFit& fit) {
    std::vector<double> meat = meatOf(s, x), h = information(s, x);
    int n = s.n;
    for (int p = 0; p < s.players; p++) {
        fit.elo[p] = x[p] / PerElo;
        if (s.slot[p] < 0) continue;
        // Row slot[p] of H^-1, then the diagonal entry of H^-1 M H^-1.
        std::vector<double> unit((size_t)n, 0), row;
        unit[s.slot[p]] = 1;
        if (!solveLinearSystem(h, unit, n, row)) return false;
        double variance = 0;
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) variance += row[i] * meat[i * n + j] * row[j];
        double half = Z95 * std::sqrt(std::max(variance, 0.0)) / PerElo;
        fit.bounds[p] = {fit.elo[p] - half, fit.elo[p] + half};
    }
    return true;
}

}  // namespace

FitStatus fitJointElo(int players, const std::vector<FitPair>& pairs, int anchor, JointFit& fit) {
    fit.elo.assign((size_t)players, 0);
    fit.bounds.assign((size_t)players, Bounds{0, 0});
    std::vector<PairGames> games = playedPairs(pairs);
    if (games.empty()) return FitStatus::NoGames;
    if (!connected(players, games, anchor)) return FitStatus::Unconnected;
    System s = systemOf(players, anchor, games);
    std::vector<double> x;  // ratings in natural-log units
    if (!maximiseLikelihood(s, x) || !sandwichBounds(s, x, fit)) return FitStatus::NoConvergence;
    return FitStatus::Ok;
}

}  // namespace tarn
