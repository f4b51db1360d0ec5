/*
 * Turns tallies, rankings and the verdict into rows of text cells, rounded here. leagueFigures
 * builds the main table: for each player a row against the field, filled in turn by fillFigures,
 * fillRankings and fillCost, then a row per opponent from the head-to-head tally. verdictFigures
 * builds two rows, points and then score, from the aims or, in a gauntlet, from the challenger's
 * results. Cells start empty, and a figure that does not exist is simply left unwritten, which is
 * how the printers recognise it.
 */
#include "tarnleague/report/figures.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace tarn {

using namespace column;

static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;
// Entries must stand in the order of column::Column, since a name and its cell are found by the
// same index. Two swapped entries would still compile and mislabel both columns.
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
                                         {"eq_low", Num},
                                         {"eq_high", Num},
                                         {"eq_strongest_pct", Num},
                                         {"eq_score_rank", Num},
                                         {"eq_score_weight", Num},
                                         {"eq_score_result", Num},
                                         {"eq_score_low", Num},
                                         {"eq_score_high", Num},
                                         {"eq_score_strongest_pct", Num},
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
// The total stands directly before the kinds, so the difference is the number of kind columns,
// here 7. Without this check an eighth kind would be written into MovesTimed by the loop in
// fillFigures.
static_assert(ForfeitError - Forfeits == ForfeitKinds, "a column for every kind of forfeit");

// The 95% interval of the mean point difference per game: half that of the mean pair
// difference, whose variance is the spread's.
static Bounds diffBounds(const Spread& s) {
    // Z95 times the standard error of the mean pair difference; a pair is two games, hence the
    // halving below. With mean 4, variance 100, 100 pairs and Z95 near 1.96, half is 1.96 and the
    // bounds are 1.02 and 2.98. The caller must rule out zero pairs.
    double half = Z95 * std::sqrt(s.diffVariance / (double)s.score.pairs);
    return {(s.diffMean - half) / 2, (s.diffMean + half) / 2};
}

void fillFigures(const Tally& t, bool exact, Figures& f) {
    fillFigures(t, tallySpread(t), exact, f);
}

void fillFigures(const Tally& t, const Spread& spread, bool exact, Figures& f) {
    long long pairs = spread.score.pairs;
    // A variance cannot be estimated from a single pair. losCell applies the same rule, so the LOS
    // and the intervals are missing together.
    bool intervals = !exact && pairs >= 2;
    f.cells[Games] = format("%lld", t.games);
    f.cells[Wins] = format("%lld", t.wins);
    f.cells[Ties] = format("%lld", t.ties);
    f.cells[Losses] = format("%lld", t.losses);
    // A tie counts half a win: 7 wins and 4 ties in 12 games give a score of 9.0 and 75.0 percent.
    double score = (double)t.wins + 0.5 * (double)t.ties;
    f.cells[Score] = fixed(score, 1);
    // Without games these three would divide by zero, so they stay empty, while the counts above
    // show 0 and the score 0.0.
    if (t.games > 0) {
        f.cells[ScorePct] = fixed(100 * score / (double)t.games, 1);
        f.cells[MeanDiff] = fixed((double)t.sumDiff / (double)t.games, 2);
        f.cells[DrawPct] = fixed(100 * (double)t.ties / (double)t.games, 1);
    }
    // Needs Pairs0 to Pairs4 to stay consecutive in the enum and in the order of the tally's
    // counts.
    for (int k = 0; k < PairOutcomes; k++) f.cells[Pairs0 + k] = format("%lld", t.counts[k]);
    // One pair is enough for the rating itself, so a row with a single pair has an Elo but no
    // bounds.
    if (pairs > 0) f.cells[Elo] = fixed(pairElo(t.counts), 1);
    if (intervals) {
        Bounds elo = eloBounds(spread.score), diff = diffBounds(spread);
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
    // Leaves the time cells empty and keeps the divisions below from a zero count.
    if (cost.moves <= 0) return;
    f.cells[MovesTimed] = format("%lld", cost.moves);
    // Seconds become microseconds per move: 0.5 s over 20000 moves is 25.00.
    f.cells[CpuPerMove] = fixed(1e6 * cost.cpu / (double)cost.moves, 2);
    f.cells[WallPerMove] = fixed(1e6 * cost.wall / (double)cost.moves, 2);
}

std::string losCell(const Tally& t, bool exact) {
    return losCell(tallySpread(t), exact);
}

std::string losCell(const Spread& spread, bool exact) {
    if (exact || spread.score.pairs < 2) return "";
    return fixed(100 * losOf(spread.score), 1);
}

// A player's figures of the joint fit and of both equilibria, where they exist, with the
// verdict's intervals and shares of a resampled sample.
static void fillRankings(const Rankings& r, const LeagueVerdict& v, int p, Figures& f) {
    if (r.fitStatus == FitStatus::Ok) {
        f.cells[JointElo] = fixed(r.fit.elo[p], 1);
        // EloLow doubles as the sign that intervals exist for this row, so fillFigures must have
        // run on f before. The anchor is the point the joint ratings are measured from, so it gets
        // a rating but no interval.
        if (!f.cells[EloLow].empty() && p != r.anchor) {
            f.cells[JointLow] = fixed(r.fit.bounds[p].low, 1);
            f.cells[JointHigh] = fixed(r.fit.bounds[p].high, 1);
        }
    }
    struct Shown {
        EquilibriumStatus status;
        const Equilibrium& eq;
        const AimVerdict& aim;
        int rank, decimals;
    };
    // rank names the first of six consecutive columns: rank, weight, result, low, high and share
    // of the strongest. The offsets below serve both equilibria only while the enum keeps the two
    // groups in that same order.
    for (const Shown& s : {Shown{r.pointsStatus, r.points, v.points, EqRank, 4},
                           Shown{r.scoreStatus, r.score, v.score, EqScoreRank, 4}}) {
        if (s.status != EquilibriumStatus::Ok) continue;
        f.cells[s.rank] = format("%d", s.eq.ranks[p]);
        f.cells[s.rank + 1] = fixed(s.eq.weights[p], 6);
        f.cells[s.rank + 2] = fixed(s.eq.results[p], s.decimals);
        // The rank, weight and result stand without resampling; only the bounds and the share need
        // resamples and a solved aim.
        if (v.resamples == 0 || !s.aim.solved) continue;
        f.cells[s.rank + 3] = fixed(s.aim.results[p].low, s.decimals);
        f.cells[s.rank + 4] = fixed(s.aim.results[p].high, s.decimals);
        f.cells[s.rank + 5] = fixed(100 * s.aim.share[p], 1);
    }
}

std::vector<Figures> leagueFigures(const League& league, const std::vector<Standing>& order,
                                   const Rankings& rankings, const LeagueVerdict& verdict,
                                   const std::vector<PlayerCost>* costs) {
    bool exact = leagueIsExact(league), gauntlet = leagueIsGauntlet(league);
    std::vector<Standing> shown;
    // In a gauntlet player 0 is the challenger and goes first wherever it finished, and the next
    // loop appends the others in standings order: 2, 0, 1 becomes 0, 2, 1. In other leagues this
    // loop adds nothing and shown equals order.
    for (const Standing& s : order)
        if (gauntlet && s.player == 0) shown.insert(shown.begin(), s);
    for (const Standing& s : order)
        if (!gauntlet || s.player != 0) shown.push_back(s);
    std::vector<Figures> rows;
    for (size_t r = 0; r < shown.size(); r++) {
        int p = shown[r].player;
        bool challenger = gauntlet && p == 0;
        Figures field;
        // The spread is worked out once and serves both the intervals and the challenger's LOS.
        Spread spread = fieldSpread(league, shown[r]);
        fillFigures(shown[r].tally, spread, exact, field);
        // r counts from 0. In a gauntlet the challenger takes place 0, so r itself ranks the
        // opponents from 1; otherwise the rank is r + 1.
        field.cells[Rank] = challenger ? "" : format("%zu", gauntlet ? r : r + 1);
        field.cells[Player] = league.players[p];
        // The challenger's LOS is against the whole field, any other player's against the next one
        // shown. The last player has no next one, so its cell stays empty.
        if (challenger)
            field.cells[Los] = losCell(spread, exact);
        else if (r + 1 < shown.size())
            field.cells[Los] = losCell(headToHead(league, p, shown[r + 1].player), exact);
        fillRankings(rankings, verdict, p, field);
        // costs may be absent or shorter than the list of players; a player it does not cover
        // keeps empty time cells.
        if (costs != nullptr && (size_t)p < costs->size()) fillCost((*costs)[(size_t)p], field);
        rows.push_back(field);
        // Walking shown, not order, keeps the challenger first among the opponents too. Pairs that
        // never met still get a row, so n players give n times n rows: 4 players make 16.
        for (const Standing& o : shown) {
            if (o.player == p) continue;
            Figures pair;
            Tally t = headToHead(league, p, o.player);
            fillFigures(t, exact, pair);
            // The rank repeats that of the player's field row, so it is empty in the challenger's
            // rows.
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

namespace tarn {

// Adds decimals while the rounded text holds nothing but zeros, sign and point: 0.003 at 2
// decimals reads 0.00, so 3 are used. An exact zero keeps the count given, as no number of
// decimals would change it.
int leadDecimals(double value, int decimals) {
    while (decimals < 8 && value != 0 &&
           fixed(value, decimals).find_first_not_of("-0.") == std::string::npos)
        decimals++;
    return decimals;
}

// The order must match verdictcolumn::Column, as the printers index both with the same number.
const char* const verdictNames[verdictcolumn::Columns] = {
    "measure",       "basis",      "resamples", "strongest", "level",
    "mixture",       "over",       "lead",      "lead_low",  "lead_high",
    "strongest_pct", "challenger", "beats",     "loses_to",  "level_with"};

// These columns are filled through lists, not cells. A column that neither this function nor
// verdictIsNumber accepts is printed in JSON as a quoted string.
bool verdictIsList(int c) {
    using namespace verdictcolumn;
    return c == Level || c == Mixture || c == Beats || c == LosesTo || c == LevelWith;
}

bool verdictIsNumber(int c) {
    using namespace verdictcolumn;
    return c == Resamples || c == LeadBy || c == LeadLow || c == LeadHigh || c == StrongestPct;
}

namespace {

std::vector<std::string> namesOf(const League& league, const std::vector<int>& players) {
    std::vector<std::string> names;
    for (int p : players) names.push_back(league.players[p]);
    return names;
}

// A lead's three cells, with the decimals of its value.
void fillLead(const Lead& lead, int decimals, bool spread, VerdictFigures& f) {
    using namespace verdictcolumn;
    // The lead's own size sets the decimals for the bounds as well, so the three cells line up: a
    // lead of 0.003 gives its interval three decimals too.
    int d = leadDecimals(lead.value, decimals);
    f.cells[LeadBy] = fixed(lead.value, d);
    if (!spread) return;
    f.cells[LeadLow] = fixed(lead.bounds.low, d);
    f.cells[LeadHigh] = fixed(lead.bounds.high, d);
}

// The row of an aim of a round robin or two players.
VerdictFigures aimFigures(const League& league, const LeagueVerdict& v, const AimVerdict& aim,
                          int decimals) {
    using namespace verdictcolumn;
    VerdictFigures f;
    bool spread = v.resamples > 0;
    // Must come before aim.top is used as an index below; an unsolved aim gives a row with only
    // the cells that verdictFigures adds.
    if (!aim.solved) return f;
    if (aim.named()) f.cells[Strongest] = league.players[aim.top];
    f.lists[Level] = namesOf(league, aim.level);
    f.lists[Mixture] = namesOf(league, aim.partners);
    // A negative index means there is no other player to measure against, so the lead's cells stay
    // empty as well.
    if (aim.over >= 0) {
        f.cells[Over] = league.players[aim.over];
        fillLead(aim.lead, decimals, spread, f);
    }
    // Not tied to aim.named(), so the share of the top player can appear in a row whose strongest
    // cell is empty.
    if (spread) f.cells[StrongestPct] = fixed(100 * aim.share[aim.top], 1);
    return f;
}

// The row of an aim of a gauntlet: the challenger and whom it beats.
VerdictFigures challengerFigures(const League& league, const std::vector<Standing>& order,
                                 const LeagueVerdict& v, const ChallengerVerdict& c, int decimals) {
    using namespace verdictcolumn;
    VerdictFigures f;
    f.cells[Challenger] = league.players[0];
    fillLead(c.overall, decimals, v.resamples > 0, f);
    // Walking the standings puts each list in standings order. Opponents without a game against
    // the challenger are left out of all three lists.
    for (const Standing& s : order) {
        if (s.player == 0 || headToHead(league, 0, s.player).games == 0) continue;
        // against is indexed by player, not by place in the standings. An interval wholly above
        // zero counts as a win and one wholly below as a loss: 0.2 to 1.4 goes to Beats, -0.3 to
        // 0.9 to LevelWith. A bound of exactly zero also means level.
        const Bounds& b = c.against[s.player].bounds;
        f.lists[b.low > 0    ? Beats
                : b.high < 0 ? LosesTo
                             : LevelWith]
            .push_back(league.players[s.player]);
    }
    return f;
}

}  // namespace

std::vector<VerdictFigures> verdictFigures(const League& league, const std::vector<Standing>& order,
                                           const LeagueVerdict& v) {
    using namespace verdictcolumn;
    std::vector<VerdictFigures> rows;
    // Either branch adds points first and score second, which the fixed indices below rely on.
    // Points start from 2 decimals and scores from 1.
    if (leagueIsGauntlet(league)) {
        rows.push_back(challengerFigures(league, order, v, v.challengerPoints, 2));
        rows.push_back(challengerFigures(league, order, v, v.challengerScore, 1));
    } else {
        rows.push_back(aimFigures(league, v, v.points, 2));
        rows.push_back(aimFigures(league, v, v.score, 1));
    }
    rows[0].cells[Measure] = "points";
    rows[1].cells[Measure] = "score";
    for (VerdictFigures& f : rows) {
        // Exactness is tested first, so an exact league reads "exact" whatever its resamples. Both
        // rows repeat the basis, so each line of the CSV can be read alone.
        f.cells[Basis] = v.exact ? "exact" : v.resamples > 0 ? "sample" : "unresampled";
        f.cells[Resamples] = format("%d", v.resamples);
    }
    return rows;
}

}  // namespace tarn
