/*
 * Sums each player's head-to-head tallies into one line against the field and sorts the lines. The
 * spreads start from such a tally; fieldSpread replaces its variances with ones taken by start
 * state when the outcomes by place allow it.
 */
#include "tarnleague/ratings/standings.h"

#include <algorithm>
#include <utility>

namespace tarn {

// True when x stands above y: more score per game (compared in integers), else the name.
static bool standsAbove(const League& league, const Standing& x, const Standing& y) {
    const Tally &a = x.tally, &b = y.tally;
    // Needed before the products below: with no games on one side both would be 0, and that player
    // would tie with everyone.
    if ((a.games > 0) != (b.games > 0)) return a.games > 0;
    // Cross-multiplied to avoid rounding: 3 wins and a tie in 4 games against 7 wins in 8 give 7 *
    // 8 = 14 * 4, so the name decides.
    long long left = (2 * a.wins + a.ties) * b.games, right = (2 * b.wins + b.ties) * a.games;
    if (left != right) return left > right;
    return league.players[x.player] < league.players[y.player];
}

std::vector<Standing> leagueStandings(const League& league) {
    int n = (int)league.players.size();
    std::vector<Standing> rows((size_t)n);
    for (int i = 0; i < n; i++) {
        rows[i].player = i;
        for (int j = 0; j < n; j++)
            if (j != i) addTally(rows[i].tally, headToHead(league, i, j));
    }
    std::sort(rows.begin(), rows.end(), [&league](const Standing& x, const Standing& y) {
        return standsAbove(league, x, y);
    });
    return rows;
}

Spread tallySpread(const Tally& t) {
    Spread s;
    s.score = pairMoments(t.counts);
    if (s.score.pairs == 0) return s;
    double n = (double)s.score.pairs;
    s.diffMean = (double)t.sumDiff / n;
    // Rounding can push the difference slightly below zero, hence the clamp.
    s.diffVariance = std::max((double)t.sumPairDiffSquares / n - s.diffMean * s.diffMean, 0.0);
    return s;
}

// The pairs of the league that player p has played, each with whether p is its second.
static std::vector<std::pair<const PairResult*, bool>> playedBy(const League& league, int p) {
    std::vector<std::pair<const PairResult*, bool>> played;
    for (const PairResult& pair : league.pairs)
        if ((pair.first == p || pair.second == p) && pair.tally.games > 0)
            played.push_back({&pair, pair.second == p});
    return played;
}

Spread fieldSpread(const League& league, const Standing& standing) {
    Spread s = tallySpread(standing.tally);
    std::vector<std::pair<const PairResult*, bool>> played = playedBy(league, standing.player);
    if (played.size() < 2 || !outcomesRecorded(league)) return s;
    size_t places = 0;
    for (const auto& p : played) places = std::max(places, p.first->outcomes.size());
    double scoreSquares = 0, diffSquares = 0;
    for (size_t place = 0; place < places; place++) {
        double score = 0, diff = 0;
        for (const auto& p : played) {
            // The pairs' outcome lists may differ in length, as each grows only to its own highest
            // place.
            if (place >= p.first->outcomes.size()) continue;
            PairOutcome o = p.first->outcomes[place];
            if (o.halfPoints == NoOutcome) continue;
            if (p.second) o = flipOutcome(o);
            // Residuals are summed over the opponents before squaring, so results that move
            // together widen the spread: 0.25 and 0.25 give 0.25, where squaring them apart would
            // give 0.125.
            score += o.halfPoints / 4.0 - s.score.mean;
            diff += o.diff - s.diffMean;
        }
        scoreSquares += score * score;
        diffSquares += diff * diff;
    }
    // Divides by game pairs, not start states, to match the scale of tallySpread.
    double n = (double)s.score.pairs;
    s.score.variance = scoreSquares / n;
    s.diffVariance = diffSquares / n;
    return s;
}

}  // namespace tarn
