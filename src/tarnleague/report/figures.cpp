#include "tarnleague/report/figures.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace tarn {

using namespace column;

static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;
const DataField columnFields[Columns] = {{"rank", Num},
                                         {"player", Str},
                                         {"opponent", Str},
                                         {"games", Num},
                                         {"wins", Num},
                                         {"ties", Num},
                                         {"losses", Num},
                                         {"score", Num},
                                         {"score_pct", Num},
                                         {"elo", Num},
                                         {"elo_low", Num},
                                         {"elo_high", Num},
                                         {"los_pct", Num},
                                         {"mean_diff", Num},
                                         {"diff_low", Num},
                                         {"diff_high", Num},
                                         {"exact", JsonKind::Boolean},
                                         {"joint_elo", Num},
                                         {"joint_low", Num},
                                         {"joint_high", Num},
                                         {"eq_rank", Num},
                                         {"eq_weight", Num},
                                         {"eq_result", Num},
                                         {"eq_score_rank", Num},
                                         {"eq_score_weight", Num},
                                         {"eq_score_result", Num},
                                         {"pairs_0", Num},
                                         {"pairs_1", Num},
                                         {"pairs_2", Num},
                                         {"pairs_3", Num},
                                         {"pairs_4", Num},
                                         {"draw_pct", Num},
                                         {"forfeits", Num},
                                         {"forfeits_timeout", Num},
                                         {"forfeits_hang", Num},
                                         {"forfeits_exit", Num},
                                         {"forfeits_illegal", Num},
                                         {"forfeits_garbage", Num},
                                         {"forfeits_flood", Num},
                                         {"forfeits_error", Num},
                                         {"moves_timed", Num},
                                         {"cpu_us_per_move", Num},
                                         {"wall_us_per_move", Num}};
static_assert(ForfeitError - Forfeits == ForfeitKinds, "a column for every kind of forfeit");

// The 95% interval of the mean point difference per game: half that of the mean pair
// difference, whose variance is taken over the game pairs.
static Bounds diffBounds(const Tally& t, long long pairs) {
    double n = (double)pairs, mean = (double)t.sumDiff / n;
    double variance = std::max((double)t.sumPairDiffSquares / n - mean * mean, 0.0);
    double half = Z95 * std::sqrt(variance / n);
    return {(mean - half) / 2, (mean + half) / 2};
}

void fillFigures(const Tally& t, bool exact, Figures& f) {
    long long pairs = pairMoments(t.counts).pairs;
    bool spread = !exact && pairs >= 2;
    f.cells[Games] = format("%lld", t.games);
    f.cells[Wins] = format("%lld", t.wins);
    f.cells[Ties] = format("%lld", t.ties);
    f.cells[Losses] = format("%lld", t.losses);
    double score = (double)t.wins + 0.5 * (double)t.ties;
    f.cells[Score] = fixed(score, 1);
    if (t.games > 0) {
        f.cells[ScorePct] = fixed(100 * score / (double)t.games, 1);
        f.cells[MeanDiff] = fixed((double)t.sumDiff / (double)t.games, 2);
        f.cells[DrawPct] = fixed(100 * (double)t.ties / (double)t.games, 1);
    }
    for (int k = 0; k < PairOutcomes; k++) f.cells[Pairs0 + k] = format("%lld", t.counts[k]);
    if (pairs > 0) f.cells[Elo] = fixed(pairElo(t.counts), 1);
    if (spread) {
        Bounds elo = pairEloBounds(t.counts), diff = diffBounds(t, pairs);
        f.cells[EloLow] = fixed(elo.low, 1);
        f.cells[EloHigh] = fixed(elo.high, 1);
        f.cells[DiffLow] = fixed(diff.low, 2);
        f.cells[DiffHigh] = fixed(diff.high, 2);
    }
    f.cells[Exact] = exact ? "1" : "0";
    f.cells[Forfeits] = format("%lld", forfeitCount(t));
    for (int k = 0; k < ForfeitKinds; k++)
        f.cells[ForfeitTimeout + k] = format("%lld", t.forfeits[k]);
}

void fillCost(const PlayerCost& cost, Figures& f) {
    if (cost.moves <= 0) return;
    f.cells[MovesTimed] = format("%lld", cost.moves);
    f.cells[CpuPerMove] = fixed(1e6 * cost.cpu / (double)cost.moves, 2);
    f.cells[WallPerMove] = fixed(1e6 * cost.wall / (double)cost.moves, 2);
}

std::string losCell(const Tally& t, bool exact) {
    if (exact || pairMoments(t.counts).pairs < 2) return "";
    return fixed(100 * pairLos(t.counts), 1);
}

// A player's figures of the joint fit and of both equilibria, where they exist.
static void fillRankings(const Rankings& r, int p, Figures& f) {
    if (r.fitStatus == FitStatus::Ok) {
        f.cells[JointElo] = fixed(r.fit.elo[p], 1);
        if (!f.cells[EloLow].empty() && p != r.anchor) {
            f.cells[JointLow] = fixed(r.fit.bounds[p].low, 1);
            f.cells[JointHigh] = fixed(r.fit.bounds[p].high, 1);
        }
    }
    if (r.pointsStatus == EquilibriumStatus::Ok) {
        f.cells[EqRank] = format("%d", r.points.ranks[p]);
        f.cells[EqWeight] = fixed(r.points.weights[p], 6);
        f.cells[EqResult] = fixed(r.points.results[p], 4);
    }
    if (r.scoreStatus == EquilibriumStatus::Ok) {
        f.cells[EqScoreRank] = format("%d", r.score.ranks[p]);
        f.cells[EqScoreWeight] = fixed(r.score.weights[p], 6);
        f.cells[EqScoreResult] = fixed(r.score.results[p], 4);
    }
}

std::vector<Figures> leagueFigures(const League& league, const std::vector<Standing>& order,
                                   const Rankings& rankings, const std::vector<PlayerCost>* costs) {
    bool exact = leagueIsExact(league), gauntlet = leagueIsGauntlet(league);
    std::vector<Standing> shown;
    for (const Standing& s : order)
        if (gauntlet && s.player == 0) shown.insert(shown.begin(), s);
    for (const Standing& s : order)
        if (!gauntlet || s.player != 0) shown.push_back(s);
    std::vector<Figures> rows;
    for (size_t r = 0; r < shown.size(); r++) {
        int p = shown[r].player;
        bool challenger = gauntlet && p == 0;
        Figures field;
        fillFigures(shown[r].tally, exact, field);
        field.cells[Rank] = challenger ? "" : format("%zu", gauntlet ? r : r + 1);
        field.cells[Player] = league.players[p];
        if (challenger)
            field.cells[Los] = losCell(shown[r].tally, exact);
        else if (r + 1 < shown.size())
            field.cells[Los] = losCell(headToHead(league, p, shown[r + 1].player), exact);
        fillRankings(rankings, p, field);
        if (costs != nullptr && (size_t)p < costs->size()) fillCost((*costs)[(size_t)p], field);
        rows.push_back(field);
        for (const Standing& o : shown) {
            if (o.player == p) continue;
            Figures pair;
            Tally t = headToHead(league, p, o.player);
            fillFigures(t, exact, pair);
            pair.cells[Rank] = field.cells[Rank];
            pair.cells[Player] = league.players[p];
            pair.cells[Opponent] = league.players[o.player];
            pair.cells[Los] = losCell(t, exact);
            rows.push_back(pair);
        }
    }
    return rows;
}

}  // namespace tarn
