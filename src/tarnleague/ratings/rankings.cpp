/*
 * Turns a league's head-to-head tallies into its rankings, with leagueRankings as the entry point.
 * Two tables built from the tallies go to leagueEquilibrium, and each equilibrium solved is sorted
 * into an order of players; this part runs only when no pair is unscheduled or without games. The
 * joint fit and the cycle search run either way, the fit from the pairs' counts and the search
 * from beatsBeyondInterval. The standings must be computed beforehand, as the cycle search takes
 * its scanning order and its starting player from them.
 */
#include "tarnleague/ratings/rankings.h"

#include <algorithm>
#include <cmath>

namespace tarn {

int defaultAnchor(const League& league) {
    for (size_t i = 0; i < league.players.size(); i++)
        if (league.players[i] == "random") return (int)i;
    return 0;
}

bool leagueIsGauntlet(const League& league) {
    for (const PairResult& p : league.pairs)
        if (!p.scheduled) return true;
    return false;
}

// A table of a figure of every ordered pair, the figure of the first side (antisymmetric).
template <typename Figure>
static std::vector<double> tableOf(const League& league, Figure figure) {
    int n = (int)league.players.size();
    std::vector<double> t((size_t)(n * n), 0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            if (i == j) continue;
            // Each order is looked up on its own, so antisymmetry rests on headToHead mirroring
            // the tally when the sides swap. The diagonal and pairs without games keep 0.
            Tally tally = headToHead(league, i, j);
            if (tally.games > 0) t[i * n + j] = figure(tally);
        }
    return t;
}

std::vector<double> pointsTable(const League& league) {
    return tableOf(league, [](const Tally& t) { return (double)t.sumDiff / (double)t.games; });
}

std::vector<double> scoreTable(const League& league) {
    // With 6 wins, 2 losses and 2 ties the score is 70%, and 50 * (6 - 2) / 10 gives the same 20
    // above even; ties count only through games.
    return tableOf(
        league, [](const Tally& t) { return 50 * (double)(t.wins - t.losses) / (double)t.games; });
}

bool beatsBeyondInterval(const League& league, int a, int b, double& score) {
    Tally t = headToHead(league, a, b);
    score = t.games > 0 ? ((double)t.wins + 0.5 * (double)t.ties) / (double)t.games : 0.5;
    if (t.games == 0) return false;
    if (leagueIsExact(league)) return t.wins > t.losses;
    PairMoments m = pairMoments(t.counts);
    // Fewer than two game pairs never count as a win, nor does a lower bound of exactly one half.
    return m.pairs >= 2 && scoreBounds(m).low > 0.5;
}

// Equilibrium weights that differ by no more than this count as equal: they differ by
// rounding only (copies of a player, a symmetric cycle), far below the 1e-6 printed.
static const double SameWeight = 1e-9;

std::vector<int> equilibriumOrder(const League& league, const Equilibrium& eq) {
    std::vector<int> order(league.players.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        if (eq.ranks[x] != eq.ranks[y]) return eq.ranks[x] < eq.ranks[y];
        double wx = copiesWeight(eq, x), wy = copiesWeight(eq, y);
        // Copies are weighed together so that sharing a weight costs no place: two copies of 0.2
        // each count as 0.4 and go ahead of a single player of 0.3.
        if (std::fabs(wx - wy) > SameWeight) return wx > wy;
        return league.players[x] < league.players[y];
    });
    return order;
}

std::vector<int> strongestOf(const Equilibrium& eq) {
    double most = -1;
    for (size_t i = 0; i < eq.ranks.size(); i++)
        if (eq.ranks[i] == 1) most = std::max(most, copiesWeight(eq, (int)i));
    std::vector<int> top;
    for (size_t i = 0; i < eq.ranks.size(); i++)
        if (eq.ranks[i] == 1 && copiesWeight(eq, (int)i) >= most - SameWeight)
            top.push_back((int)i);
    return top;
}

// Finds the cycle of the rankings: a shortest cycle of the "beats" relation, of those the
// one whose smallest margin is largest, turned to start from its best player in standings.
static void findCycle(const League& league, const std::vector<Standing>& order, Rankings& r) {
    int n = (int)league.players.size();
    std::vector<int> place((size_t)n);
    // Inverts the standings, so order must hold each player once.
    for (int k = 0; k < n; k++) place[order[k].player] = k;
    // -1 marks "does not beat", which is why later tests for a win ask only whether the margin is
    // negative.
    std::vector<std::vector<double>> margin((size_t)n, std::vector<double>((size_t)n, -1));
    for (int a = 0; a < n; a++)
        for (int b = 0; b < n; b++) {
            double score = 0;
            if (a != b && beatsBeyondInterval(league, a, b, score)) margin[a][b] = score - 0.5;
        }
    // From each player, the shortest way back to it (breadth first, players in standings
    // order); the cycle with the fewest players, then the largest smallest margin.
    double best = -1;
    for (int s = 0; s < n; s++) {
        // The player before each on the path from s: -2 for not yet reached, -1 for s itself,
        // where the walk back ends.
        std::vector<int> from((size_t)n, -2);
        std::vector<int> frontier = {s};
        from[s] = -1;
        bool closed = false;
        for (int length = 1; !frontier.empty() && !closed && length <= n; length++) {
            std::vector<int> next;
            for (int u : frontier)
                for (const Standing& st : order) {
                    int v = st.player;
                    if (margin[u][v] < 0) continue;
                    if (v == s) {
                        std::vector<int> cycle = {u};
                        // Walks back from u to s, putting each player in front. For 4 beats 2
                        // beats 7 beats 4, searched from 4, the list grows from {7} to {2, 7} to
                        // {4, 2, 7}.
                        for (int w = from[u]; w >= 0; w = from[w]) cycle.insert(cycle.begin(), w);
                        double smallest = 1;
                        for (size_t k = 0; k < cycle.size(); k++)
                            smallest =
                                std::min(smallest, margin[cycle[k]][cycle[(k + 1) % cycle.size()]]);
                        bool shorter = r.cycle.empty() || cycle.size() < r.cycle.size();
                        // The cycle kept is shared by the searches from all players; on equal
                        // length and equal smallest margin the one found earlier stays.
                        if (shorter || (cycle.size() == r.cycle.size() && smallest > best)) {
                            r.cycle = cycle;
                            best = smallest;
                        }
                        // Stops the search only after this frontier is finished, so other closings
                        // of the same length are still compared.
                        closed = true;
                    } else if (from[v] == -2) {
                        from[v] = u;
                        next.push_back(v);
                    }
                }
            frontier = next;
        }
    }
    if (!r.cycle.empty()) {
        auto first = std::min_element(r.cycle.begin(), r.cycle.end(),
                                      [&](int x, int y) { return place[x] < place[y]; });
        // Rotating, unlike sorting, keeps each player ahead of the one it beats.
        std::rotate(r.cycle.begin(), first, r.cycle.end());
    }
    // Holding a as the lowest index counts a cycle once, not three times; b and c run in either
    // order because 0, 1, 2 and 0, 2, 1 are different cycles.
    for (int a = 0; a < n; a++)
        for (int b = a + 1; b < n; b++)
            for (int c = a + 1; c < n; c++)
                if (c != b && margin[a][b] >= 0 && margin[b][c] >= 0 && margin[c][a] >= 0)
                    r.threeCycles++;
}

Rankings leagueRankings(const League& league, const std::vector<Standing>& order, int anchor) {
    Rankings r;
    int n = (int)league.players.size();
    r.complete = n >= 2;
    for (const PairResult& p : league.pairs)
        if (!p.scheduled || p.tally.games == 0) r.complete = false;
    if (r.complete) {
        r.pointsStatus = leagueEquilibrium(n, pointsTable(league), r.points);
        r.scoreStatus = leagueEquilibrium(n, scoreTable(league), r.score);
        if (r.pointsStatus == EquilibriumStatus::Ok)
            r.pointsOrder = equilibriumOrder(league, r.points);
        if (r.scoreStatus == EquilibriumStatus::Ok)
            r.scoreOrder = equilibriumOrder(league, r.score);
    }
    // An index outside the league, such as -1, selects the default anchor.
    r.anchor = anchor >= 0 && anchor < n ? anchor : defaultAnchor(league);
    std::vector<FitPair> pairs;
    bool byPlace = outcomesRecorded(league);
    for (const PairResult& p : league.pairs) {
        FitPair f;
        f.first = p.first;
        f.second = p.second;
        for (int k = 0; k < PairOutcomes; k++) f.counts[k] = p.tally.counts[k];
        // Points into the league, not a copy, so p must stay a reference. Without places the
        // pointer stays null and the fit samples by game pairs.
        if (byPlace) f.outcomes = &p.outcomes;
        pairs.push_back(f);
    }
    r.fitStatus = fitJointElo(n, pairs, r.anchor, r.fit);
    findCycle(league, order, r);
    return r;
}

}  // namespace tarn
