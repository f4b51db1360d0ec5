#include "tarnleague/ratings/strongest.h"

#include <algorithm>
#include <cmath>

#include "tarnleague/ratings/resampling.h"

namespace tarn {

namespace {

// A lead of a sample: its value, the interval of its resampled values and how often they are
// above 0; of an exact league, the value alone.
Lead leadOf(double value, const std::vector<double>& resampled) {
    Lead lead;
    lead.value = value;
    lead.bounds = {value, value};
    lead.share = value > 0 ? 1 : 0;
    if (resampled.empty()) return lead;
    lead.bounds = middle95(resampled);
    lead.share =
        (double)std::count_if(resampled.begin(), resampled.end(), [](double v) { return v > 0; }) /
        (double)resampled.size();
    return lead;
}

// The full figures of an aim: the top, its partners, the best of the rest and the lead, and
// the players level with the top (its equals in weight, and every other player of the first
// rank outside the mixture).
AimVerdict exactAim(const Equilibrium& eq, const std::vector<int>& order) {
    AimVerdict v;
    v.solved = true;
    v.top = order[0];
    std::vector<int> strongest = strongestOf(eq);
    for (int p : order) {
        bool equal = std::find(strongest.begin(), strongest.end(), p) != strongest.end();
        if (p != v.top && eq.weights[p] > 0 && !equal) v.partners.push_back(p);
        if (eq.ranks[p] == 1 && (equal || eq.weights[p] == 0)) v.level.push_back(p);
        if (eq.ranks[p] > 1 && v.over < 0) v.over = p;
    }
    if (v.level.size() == 1) v.level.clear();
    if (v.over >= 0) v.lead = leadOf(eq.results[v.top] - eq.results[v.over], {});
    v.share.assign(order.size(), 0);
    for (int p : strongest) v.share[p] = 1;
    v.results.resize(order.size());
    for (int p : order) v.results[p] = {eq.results[p], eq.results[p]};
    return v;
}

// The smallest set of players, most often strongest first, that holds a strongest player in
// at least NamedShare of the resamples; then the players level in the full figures and, when
// the lead's interval is not above 0, the best of the rest; in equilibrium order.
std::vector<int> untold(const AimVerdict& v, const std::vector<std::vector<int>>& strongest,
                        const std::vector<int>& order) {
    std::vector<int> byShare = order;
    std::stable_sort(byShare.begin(), byShare.end(),
                     [&](int x, int y) { return v.share[x] > v.share[y]; });
    std::vector<bool> in(order.size(), false);
    in[v.top] = true;
    for (size_t k = 0;; k++) {
        size_t covered = 0;
        for (const std::vector<int>& s : strongest)
            covered += std::any_of(s.begin(), s.end(), [&](int p) { return in[p]; }) ? 1 : 0;
        if ((double)covered >= NamedShare * (double)strongest.size() || k >= byShare.size()) break;
        in[byShare[k]] = true;
    }
    for (int p : v.level) in[p] = true;
    if (v.over >= 0 && !(v.lead.bounds.low > 0)) in[v.over] = true;
    std::vector<int> set;
    for (int p : order)
        if (in[p]) set.push_back(p);
    return set;
}

// An aim's figures over the resamples, its tables in each: how often each player is the
// strongest, the intervals of every result and of the top's lead, and whom the verdict names.
template <typename Table>
AimVerdict resampledAim(const League& league, const Equilibrium& eq, const std::vector<int>& order,
                        const Resampled& resampled, Table table) {
    AimVerdict v = exactAim(eq, order);
    int n = (int)league.players.size();
    std::vector<std::vector<double>> results((size_t)n);
    std::vector<double> leads;
    std::vector<std::vector<int>> strongest;
    std::fill(v.share.begin(), v.share.end(), 0);
    for (const std::vector<PairSums>& sums : resampled.resamples) {
        Equilibrium b;
        if (leagueEquilibrium(n, table(league, sums), b) != EquilibriumStatus::Ok) continue;
        strongest.push_back(strongestOf(b));
        for (int p : strongest.back()) v.share[p] += 1;
        for (int p = 0; p < n; p++) results[p].push_back(b.results[p]);
        double best = -HUGE_VAL;
        for (int p = 0; p < n; p++)
            if (eq.ranks[p] > 1) best = std::max(best, b.results[p]);
        if (v.over >= 0) leads.push_back(b.results[v.top] - best);
    }
    if (strongest.empty()) return v;
    for (double& s : v.share) s /= (double)strongest.size();
    for (int p = 0; p < n; p++) v.results[p] = middle95(results[p]);
    if (v.over >= 0) v.lead = leadOf(v.lead.value, leads);
    bool sure =
        v.level.empty() && v.share[v.top] >= NamedShare && (v.over < 0 || v.lead.bounds.low > 0);
    v.level = sure ? std::vector<int>() : untold(v, strongest, order);
    return v;
}

// A challenger's figure against one opponent from a tally or a resample's sums: its mean
// points a game, or its score % minus 50.
double figureOf(bool points, long long pairs, long long diff, long long winsOverLosses) {
    if (pairs == 0) return 0;
    return points ? (double)diff / (2.0 * (double)pairs)
                  : 50 * (double)winsOverLosses / (2.0 * (double)pairs);
}

// The challenger's leads on one aim against each opponent and all together.
ChallengerVerdict challengerOf(const League& league, const Resampled& resampled, bool points) {
    ChallengerVerdict c;
    int n = (int)league.players.size();
    c.against.resize((size_t)n);
    std::vector<PairSums> full(league.pairs.size());
    for (size_t k = 0; k < league.pairs.size(); k++) {
        const Tally& t = league.pairs[k].tally;
        full[k] = {t.games / 2, t.sumDiff, t.wins - t.losses};
    }
    auto leadsOf = [&](const std::vector<PairSums>& sums, std::vector<double>& values) {
        PairSums total;
        for (size_t k = 0; k < league.pairs.size(); k++) {
            if (!league.pairs[k].scheduled) continue;
            const PairSums& s = sums[k];
            values[league.pairs[k].second] = figureOf(points, s.pairs, s.diff, s.winsOverLosses);
            total.pairs += s.pairs, total.diff += s.diff, total.winsOverLosses += s.winsOverLosses;
        }
        values[0] = figureOf(points, total.pairs, total.diff, total.winsOverLosses);
    };
    std::vector<double> value((size_t)n, 0);
    leadsOf(full, value);
    std::vector<std::vector<double>> spread((size_t)n);
    for (const std::vector<PairSums>& sums : resampled.resamples) {
        std::vector<double> v((size_t)n, 0);
        leadsOf(sums, v);
        for (int p = 0; p < n; p++) spread[p].push_back(v[p]);
    }
    for (int p = 1; p < n; p++) c.against[p] = leadOf(value[p], spread[p]);
    c.overall = leadOf(value[0], spread[0]);
    return c;
}

}  // namespace

LeagueVerdict leagueVerdict(const League& league, const Rankings& r) {
    LeagueVerdict v;
    v.exact = leagueIsExact(league);
    Resampled resampled;
    if (!v.exact) resampled = resampleLeague(league, Resamples, league.resampleSeed);
    v.resamples = (int)resampled.resamples.size();
    if (leagueIsGauntlet(league)) {
        v.challengerPoints = challengerOf(league, resampled, true);
        v.challengerScore = challengerOf(league, resampled, false);
        return v;
    }
    if (r.pointsStatus == EquilibriumStatus::Ok)
        v.points = v.resamples == 0 ? exactAim(r.points, r.pointsOrder)
                                    : resampledAim(league, r.points, r.pointsOrder, resampled,
                                                   resampledPointsTable);
    if (r.scoreStatus == EquilibriumStatus::Ok)
        v.score = v.resamples == 0
                      ? exactAim(r.score, r.scoreOrder)
                      : resampledAim(league, r.score, r.scoreOrder, resampled, resampledScoreTable);
    return v;
}

}  // namespace tarn
