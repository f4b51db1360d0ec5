#include "tarnleague/standings.h"

#include <algorithm>
#include <cmath>

#include "base/table.h"
#include "base/text.h"
#include "game/random.h"
#include "tarnleague/rankings.h"

namespace tarn {

// ---------------------------------------------------------------- results

const char* leagueStatusText(LeagueStatus status) {
    switch (status) {
        case LeagueStatus::Ok:
            return "ok";
        case LeagueStatus::BadPlayers:
            return "no players, or an empty or repeated player name";
        case LeagueStatus::BadPair:
            return "no such pair of players";
        case LeagueStatus::OtherPlayers:
            return "the results are of other players";
        case LeagueStatus::OtherCards:
            return "the results are of another card count";
        case LeagueStatus::OtherPairs:
            return "the results are of other pairs of players";
    }
    return "?";
}

Tally flipTally(const Tally& t) {
    Tally f = t;
    for (int k = 0; k < PairOutcomes; k++) f.counts[k] = t.counts[PairOutcomes - 1 - k];
    f.wins = t.losses;
    f.losses = t.wins;
    f.sumDiff = -t.sumDiff;
    return f;
}

void addTally(Tally& into, const Tally& other) {
    for (int k = 0; k < PairOutcomes; k++) into.counts[k] += other.counts[k];
    into.games += other.games;
    into.wins += other.wins;
    into.ties += other.ties;
    into.losses += other.losses;
    into.sumDiff += other.sumDiff;
    into.sumPairDiffSquares += other.sumPairDiffSquares;
}

LeagueStatus startLeague(League& league, const std::vector<std::string>& players, int cards) {
    if (players.empty()) return LeagueStatus::BadPlayers;
    for (size_t i = 0; i < players.size(); i++) {
        if (players[i].empty()) return LeagueStatus::BadPlayers;
        for (size_t j = 0; j < i; j++)
            if (players[j] == players[i]) return LeagueStatus::BadPlayers;
    }
    league.players = players;
    league.cards = cards;
    league.pairs.clear();
    int n = (int)players.size();
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            PairResult pair;
            pair.first = i;
            pair.second = j;
            league.pairs.push_back(pair);
        }
    return LeagueStatus::Ok;
}

const PairResult* findPair(const League& league, int a, int b, bool& flipped) {
    int n = (int)league.players.size();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return nullptr;
    flipped = a > b;
    int i = std::min(a, b), j = std::max(a, b);
    // Rows 0 .. i-1 hold n-1, n-2, .. n-i pairs; row i starts with (i, i+1).
    size_t index = (size_t)(i * n - i * (i + 1) / 2 + (j - i - 1));
    return index < league.pairs.size() ? &league.pairs[index] : nullptr;
}

PairResult* findPair(League& league, int a, int b, bool& flipped) {
    return const_cast<PairResult*>(findPair((const League&)league, a, b, flipped));
}

// Adds one game to a tally: half points 2, 1 or 0 for this side.
static int addGame(Tally& t, GameScore game) {
    t.games++;
    t.sumDiff += (long long)game.mine - game.theirs;
    if (game.mine > game.theirs) {
        t.wins++;
        return 2;
    }
    if (game.mine < game.theirs) {
        t.losses++;
        return 0;
    }
    t.ties++;
    return 1;
}

LeagueStatus addGamePair(League& league, int a, int b, GameScore first, GameScore second,
                         bool enumerated) {
    bool flipped = false;
    PairResult* pair = findPair(league, a, b, flipped);
    if (pair == nullptr || !pair->scheduled) return LeagueStatus::BadPair;
    Tally t;
    int halfPoints = addGame(t, first) + addGame(t, second);
    t.counts[halfPoints]++;
    long long pairDiff = ((long long)first.mine - first.theirs) + second.mine - second.theirs;
    t.sumPairDiffSquares = pairDiff * pairDiff;
    addTally(pair->tally, flipped ? flipTally(t) : t);
    if (enumerated) pair->enumeratedPairs++;
    return LeagueStatus::Ok;
}

LeagueStatus mergeLeague(League& into, const League& other) {
    if (into.players != other.players || into.pairs.size() != other.pairs.size())
        return LeagueStatus::OtherPlayers;
    if (into.cards != other.cards) return LeagueStatus::OtherCards;
    for (size_t i = 0; i < into.pairs.size(); i++)
        if (into.pairs[i].scheduled != other.pairs[i].scheduled) return LeagueStatus::OtherPairs;
    for (size_t i = 0; i < into.pairs.size(); i++) {
        addTally(into.pairs[i].tally, other.pairs[i].tally);
        into.pairs[i].enumeratedPairs += other.pairs[i].enumeratedPairs;
    }
    return LeagueStatus::Ok;
}

League emptyLeague(const LeaguePlan& plan) {
    League league;
    startLeague(league, plan.players, plan.cards);
    for (PairResult& pair : league.pairs) pair.scheduled = !plan.gauntlet || pair.first == 0;
    return league;
}

void addResult(League& league, const LeaguePlan& plan, const UnitResult& result) {
    bool flipped = false;
    PairResult* pair = findPair(league, result.first, result.second, flipped);
    if (pair == nullptr || flipped) return;
    addTally(pair->tally, result.tally);
    if (plan.choice == StateChoice::All) pair->enumeratedPairs += result.states;
}

bool pairIsExact(const PairResult& pair) {
    return pairMoments(pair.tally.counts).pairs == RandomStates &&
           pair.enumeratedPairs == RandomStates;
}

bool leagueIsExact(const League& league) {
    bool scheduled = false;
    for (const PairResult& pair : league.pairs) {
        if (!pair.scheduled) continue;
        if (!pairIsExact(pair)) return false;
        scheduled = true;
    }
    return scheduled;
}

// ---------------------------------------------------------------- standings

Tally headToHead(const League& league, int a, int b) {
    bool flipped = false;
    const PairResult* pair = findPair(league, a, b, flipped);
    if (pair == nullptr) return Tally();
    return flipped ? flipTally(pair->tally) : pair->tally;
}

// True when x stands above y: more score per game (compared in integers), else the name.
static bool standsAbove(const League& league, const Standing& x, const Standing& y) {
    const Tally &a = x.tally, &b = y.tally;
    if ((a.games > 0) != (b.games > 0)) return a.games > 0;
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

// ---------------------------------------------------------------- figures

// The columns of the machine-readable rows; the text tables take theirs from them.
enum Column {
    Rank,
    Player,
    Opponent,
    Games,
    Wins,
    Ties,
    Losses,
    Score,
    ScorePct,
    Elo,
    EloLow,
    EloHigh,
    Los,
    MeanDiff,
    DiffLow,
    DiffHigh,
    Exact,
    JointElo,
    JointLow,
    JointHigh,
    EqRank,
    EqWeight,
    EqResult,
    EqScoreRank,
    EqScoreWeight,
    EqScoreResult,
    Pairs0,
    Pairs1,
    Pairs2,
    Pairs3,
    Pairs4,
    DrawPct,
    Columns
};
static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;
static const DataField columnFields[Columns] = {{"rank", Num},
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
                                                {"draw_pct", Num}};

// One row's figures as text, "" where there is none.
struct Figures {
    std::string cells[Columns];
};

// The 95% interval of the mean point difference per game: half that of the mean pair
// difference, whose variance is taken over the game pairs.
static Bounds diffBounds(const Tally& t, long long pairs) {
    double n = (double)pairs, mean = (double)t.sumDiff / n;
    double variance = std::max((double)t.sumPairDiffSquares / n - mean * mean, 0.0);
    double half = 1.96 * std::sqrt(variance / n);
    return {(mean - half) / 2, (mean + half) / 2};
}

// The figures of a tally; intervals only with two game pairs or more, outside exact mode.
static void fillFigures(const Tally& t, bool exact, Figures& f) {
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
}

// The likelihood of superiority of a head-to-head tally, "" as an interval would be.
static std::string losCell(const Tally& t, bool exact) {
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

// The rows of the machine-readable forms: each player against the field, then against each
// opponent, in standings order. A gauntlet's challenger stands apart: its rows come first,
// unranked, its LOS over its opponents together; the opponents are ranked among themselves.
static std::vector<Figures> leagueFigures(const League& league, const std::vector<Standing>& order,
                                          const Rankings& rankings) {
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

// ---------------------------------------------------------------- text

// Prints rows (the first the headers) with every column as wide as its widest cell.
static void printTable(const std::vector<std::vector<std::string>>& rows,
                       const std::vector<bool>& left, std::FILE* out) {
    std::vector<int> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], (int)row[c].size());
    for (const auto& row : rows) std::fputs(tableLine(row, widths, left).c_str(), out);
}

static std::string orDash(const std::string& cell) {
    return cell.empty() ? "-" : cell;
}

// The standings table: one line per player, best first, with the joint fit where there is
// one.
static void printStandings(const std::vector<Figures>& rows, bool exact, bool joint,
                           std::FILE* out) {
    std::vector<int> columns = {Rank, Player, Games, Score, ScorePct, Elo};
    std::vector<std::string> headers = {"rank", "player", "games", "score", "score %", "field Elo"};
    if (!exact) {
        columns.insert(columns.end(), {EloLow, EloHigh, Los});
        headers.insert(headers.end(), {"low", "high", "LOS %"});
    }
    if (joint) {
        columns.push_back(JointElo);
        headers.push_back("joint Elo");
        if (!exact) {
            columns.insert(columns.end(), {JointLow, JointHigh});
            headers.insert(headers.end(), {"low", "high"});
        }
    }
    std::vector<std::vector<std::string>> table = {headers};
    for (const Figures& f : rows) {
        if (!f.cells[Opponent].empty()) continue;
        std::vector<std::string> line;
        for (int c : columns) line.push_back(orDash(f.cells[c]));
        table.push_back(line);
    }
    std::vector<bool> left(columns.size(), false);
    left[1] = true;
    printTable(table, left, out);
}

// A cross table of one column of the pair rows: row player against column player.
static void printCross(const League& league, const std::vector<Standing>& order,
                       const std::vector<Figures>& rows, int column, std::FILE* out) {
    std::vector<std::vector<std::string>> table(order.size() + 1);
    table[0].push_back("");
    for (const Standing& s : order) table[0].push_back(league.players[s.player]);
    size_t at = 0;  // rows run field, opponents ... for each player in order
    for (size_t r = 0; r < order.size(); r++) {
        table[r + 1].push_back(rows[at++].cells[Player]);
        for (size_t c = 0; c < order.size(); c++)
            table[r + 1].push_back(c == r ? "" : orDash(rows[at++].cells[column]));
    }
    std::vector<bool> left(order.size() + 1, false);
    left[0] = true;
    printTable(table, left, out);
}

// The game pairs of every pair of the league together.
static long long gamePairs(const League& league) {
    long long pairs = 0;
    for (const PairResult& p : league.pairs) pairs += pairMoments(p.tally.counts).pairs;
    return pairs;
}

// Names joined as prose: "a", "a and b", "a, b and c".
static std::string prose(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); i++)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// What the figures rest on: every start state, or a sample of them.
static std::string basisLine(const League& league) {
    if (leagueIsExact(league))
        return format("The figures are exact: every pair played all %lld start states.",
                      (long long)RandomStates);
    long long least = -1, most = 0, scheduled = 0;
    for (const PairResult& p : league.pairs) {
        if (!p.scheduled) continue;
        scheduled++;
        long long n = pairMoments(p.tally.counts).pairs;
        least = least < 0 ? n : std::min(least, n);
        most = std::max(most, n);
    }
    if (scheduled == 1)
        return format("The figures rest on a sample: %s of the %lld start states.",
                      counted(most, "game pair").c_str(), (long long)RandomStates);
    std::string each = least == most ? format("%lld", most) : format("%lld to %lld", least, most);
    return format(
        "The figures rest on a sample: %s game pairs per pair, %s in all, of the %lld "
        "start states.",
        each.c_str(), counted(gamePairs(league), "game pair").c_str(), (long long)RandomStates);
}

// The first verdict line of a league of three players or more: the strongest player by the
// equilibrium on points, and how far the best of the rest is behind.
static std::string equilibriumVerdict(const League& league, const Rankings& r) {
    if (!r.complete) return "No equilibrium yet: not every pair has played.";
    if (r.pointsStatus != EquilibriumStatus::Ok)
        return "No equilibrium: the table of this league cannot be solved here.";
    const Equilibrium& eq = r.points;
    int top = r.pointsOrder[0];
    std::vector<std::string> with;
    for (int p : r.pointsOrder)
        if (p != top && eq.weights[p] > 0) with.push_back(league.players[p]);
    std::string line = "Strongest by the league's equilibrium: " + league.players[top];
    line += with.empty() ? ", whom nobody beats"
                         : ", in the mixture that nobody beats with " + prose(with);
    for (int p : r.pointsOrder)
        if (eq.ranks[p] > 1) {
            line += "; the best of the rest, " + league.players[p] + ", is " +
                    fixed(eq.results[top] - eq.results[p], 2) + " points per game behind";
            break;
        }
    return line + ".";
}

// The second verdict line: whether the standings against the field have the same player
// first.
static std::string fieldVerdict(const League& league, const std::vector<Standing>& order,
                                const Rankings& r) {
    if (r.pointsOrder.empty()) return "";
    int top = r.pointsOrder[0];
    if (order[0].player == top)
        return "The ranking by Elo against the field agrees: " + league.players[top] +
               " is first there too.";
    size_t place = 0;
    while (order[place].player != top) place++;
    return "The ranking by Elo against the field disagrees: it puts " +
           league.players[order[0].player] + " first and " + league.players[top] +
           format(" in place %zu.", place + 1);
}

// An Elo figure from one side with its interval, as prose: "by 42.6 Elo (95% interval 10.1
// to 75.3, LOS 99.5%)"; no interval in an exact league.
static std::string eloProse(const Tally& t, bool exact) {
    std::string text = "by " + fixed(pairElo(t.counts), 1) + " Elo";
    if (exact || pairMoments(t.counts).pairs < 2) return text;
    Bounds b = pairEloBounds(t.counts);
    return text + " (95% interval " + fixed(b.low, 1) + " to " + fixed(b.high, 1) + ", LOS " +
           fixed(100 * pairLos(t.counts), 1) + "%)";
}

// The verdict of two players: the difference between them, from the stronger's side.
static std::string twoPlayerVerdict(const League& league) {
    Tally t = headToHead(league, 0, 1);
    if (t.games == 0) return "No games yet.";
    int strong = 2 * t.wins + t.ties >= t.games ? 0 : 1;
    if (strong == 1) t = flipTally(t);
    if (t.wins == t.losses)
        return "Neither is stronger: " + league.players[0] + " and " + league.players[1] +
               " score 50.0% each.";
    return "Stronger: " + league.players[strong] + ", " + eloProse(t, leagueIsExact(league)) +
           " over " + league.players[1 - strong] + ".";
}

// The verdict of a gauntlet: the challenger's result overall and whom it beats.
static std::vector<std::string> gauntletVerdict(const League& league,
                                                const std::vector<Standing>& order) {
    Tally all;
    std::vector<std::string> beats, loses, level;
    for (const Standing& s : order) {
        if (s.player == 0) continue;
        Tally t = headToHead(league, 0, s.player);
        addTally(all, t);
        double score = 0;
        if (beatsBeyondInterval(league, 0, s.player, score))
            beats.push_back(league.players[s.player]);
        else if (beatsBeyondInterval(league, s.player, 0, score))
            loses.push_back(league.players[s.player]);
        else if (t.games > 0)
            level.push_back(league.players[s.player]);
    }
    std::vector<std::string> lines;
    if (all.games == 0) return {"No games yet."};
    double score = (double)all.wins + 0.5 * (double)all.ties;
    lines.push_back("Challenger " + league.players[0] + ": " +
                    fixed(100 * score / (double)all.games, 1) + "% against " +
                    counted((long long)league.players.size() - 1, "opponent") + ", " +
                    eloProse(all, leagueIsExact(league)) + " over them.");
    std::vector<std::string> parts;
    bool exact = leagueIsExact(league);
    if (!beats.empty()) parts.push_back("beats " + prose(beats));
    if (!loses.empty()) parts.push_back("loses to " + prose(loses));
    if (!level.empty()) parts.push_back("is level with " + prose(level));
    lines.push_back("It " + prose(parts) + (exact ? "." : ", by the 95% intervals."));
    return lines;
}

// The warning of a cycle, "" when there is none.
static std::string cycleWarning(const League& league, const Rankings& r) {
    if (r.cycle.empty()) return "";
    std::string line = leagueIsExact(league) ? "Warning: the results hold a cycle: "
                                             : "Warning: the results hold a cycle beyond their "
                                               "intervals: ";
    for (size_t k = 0; k < r.cycle.size(); k++) {
        int a = r.cycle[k], b = r.cycle[(k + 1) % r.cycle.size()];
        double score = 0;
        beatsBeyondInterval(league, a, b, score);
        line += (k > 0 ? ", " : "") + league.players[a] + " beats " + league.players[b] + " (" +
                fixed(100 * score, 1) + "%)";
    }
    if (r.threeCycles > 1) line += format("; %d cycles of three players in all", r.threeCycles);
    return line + ".";
}

// The verdict block (three lines at most) and the cycle warning, then a blank line.
static void printVerdict(const League& league, const std::vector<Standing>& order,
                         const Rankings& r, std::FILE* out) {
    std::vector<std::string> lines;
    if (leagueIsGauntlet(league)) {
        lines = gauntletVerdict(league, order);
    } else if (league.players.size() == 2) {
        lines.push_back(twoPlayerVerdict(league));
    } else {
        lines.push_back(equilibriumVerdict(league, r));
        std::string field = fieldVerdict(league, order, r);
        if (!field.empty()) lines.push_back(field);
    }
    lines.push_back(basisLine(league));
    if (league.players.size() > 2 && !leagueIsGauntlet(league))
        lines.push_back(cycleWarning(league, r));
    for (const std::string& line : lines)
        if (!line.empty()) std::fprintf(out, "%s\n", line.c_str());
    std::fputs("\n", out);
}

// One equilibrium's table: rank, player, weight %, result, players in its ranking order.
static void printEquilibrium(const League& league, const Equilibrium& eq,
                             const std::vector<int>& order, int decimals, std::FILE* out) {
    std::vector<std::vector<std::string>> table = {{"rank", "player", "weight %", "result"}};
    for (int p : order)
        table.push_back({format("%d", eq.ranks[p]), league.players[p],
                         eq.weights[p] > 0 ? fixed(100 * eq.weights[p], 1) : "-",
                         fixed(eq.results[p], decimals)});
    printTable(table, {false, true, false, false}, out);
}

// The support of an equilibrium, in its order.
static std::string supportOf(const League& league, const Equilibrium& eq,
                             const std::vector<int>& order) {
    std::vector<std::string> names;
    for (int p : order)
        if (eq.weights[p] > 0) names.push_back(league.players[p]);
    return prose(names);
}

// Both equilibria, when they were solved.
static void printEquilibria(const League& league, const Rankings& r, std::FILE* out) {
    struct Shown {
        EquilibriumStatus status;
        const Equilibrium& eq;
        const std::vector<int>& order;
        const char* heading;  // with %s for the support
        int decimals;
    };
    const Shown shown[] = {
        {r.pointsStatus, r.points, r.pointsOrder,
         "\nThe league's equilibrium on points, the mixture of players that nobody beats in mean "
         "points per game (its support: %s); each player's result is its mean point difference "
         "per game against that mixture:\n",
         2},
        {r.scoreStatus, r.score, r.scoreOrder,
         "\nThe league's equilibrium on score, the same in score per game (its support: %s); "
         "each player's result is its score % against that mixture, minus 50:\n",
         1}};
    for (const Shown& s : shown) {
        if (s.status != EquilibriumStatus::Ok) continue;
        std::string support = supportOf(league, s.eq, s.order);
        std::string heading = s.heading;
        heading.replace(heading.find("%s"), 2, support);
        std::fputs(heading.c_str(), out);
        printEquilibrium(league, s.eq, s.order, s.decimals, out);
    }
}

// The pentanomial counts and draw rate of every pair, from the better placed player's side
// (the challenger's in a gauntlet).
static void printPairCounts(const League& league, const std::vector<Standing>& order,
                            std::FILE* out) {
    std::fputs(
        "\nGame pairs of each pair by the first player's points of the two games, and "
        "the share of games tied:\n",
        out);
    std::vector<std::vector<std::string>> table = {
        {"player", "opponent", "0", "1/2", "1", "3/2", "2", "draw %"}};
    bool gauntlet = leagueIsGauntlet(league);
    for (size_t a = 0; a < order.size(); a++)
        for (size_t b = a + 1; b < order.size(); b++) {
            int x = order[a].player, y = order[b].player;
            if (gauntlet && y == 0) std::swap(x, y);
            if (gauntlet && x != 0) continue;
            Tally t = headToHead(league, x, y);
            std::vector<std::string> line = {league.players[x], league.players[y]};
            for (int k = 0; k < PairOutcomes; k++) line.push_back(format("%lld", t.counts[k]));
            line.push_back(t.games > 0 ? fixed(100 * (double)t.ties / (double)t.games, 1) : "-");
            table.push_back(line);
        }
    printTable(table, {true, true, false, false, false, false, false, false}, out);
}

// Head-to-head figures of one side: a row of the challenger's or the two-player table.
static std::vector<std::string> headToHeadLine(const std::string& name, const Figures& f,
                                               bool exact) {
    std::vector<std::string> line = {name, f.cells[Games], f.cells[Score], f.cells[ScorePct],
                                     f.cells[Elo]};
    if (!exact) line.insert(line.end(), {f.cells[EloLow], f.cells[EloHigh], f.cells[Los]});
    line.push_back(f.cells[MeanDiff]);
    if (!exact) line.insert(line.end(), {f.cells[DiffLow], f.cells[DiffHigh]});
    for (std::string& cell : line) cell = orDash(cell);
    return line;
}

static std::vector<std::string> headToHeadHeaders(const std::string& first, bool exact) {
    std::vector<std::string> h = {first, "games", "score", "score %", "Elo"};
    if (!exact) h.insert(h.end(), {"low", "high", "LOS %"});
    h.push_back("mean diff");
    if (!exact) h.insert(h.end(), {"low", "high"});
    return h;
}

// A gauntlet's challenger against each opponent, in standings order, then overall.
static void printChallenger(const League& league, const std::vector<Standing>& order, bool exact,
                            std::FILE* out) {
    std::fprintf(out, "\nChallenger %s against each opponent, and overall:\n",
                 league.players[0].c_str());
    std::vector<std::vector<std::string>> table = {headToHeadHeaders("opponent", exact)};
    for (const Standing& s : order) {
        if (s.player == 0) continue;
        Figures f;
        Tally t = headToHead(league, 0, s.player);
        fillFigures(t, exact, f);
        f.cells[Los] = losCell(t, exact);
        table.push_back(headToHeadLine(league.players[s.player], f, exact));
    }
    for (const Standing& s : order)
        if (s.player == 0) {
            Figures f;
            fillFigures(s.tally, exact, f);
            f.cells[Los] = losCell(s.tally, exact);
            table.push_back(headToHeadLine("overall", f, exact));
        }
    std::vector<bool> left(table[0].size(), false);
    left[0] = true;
    printTable(table, left, out);
}

// The difference between two players, from the first's side.
static void printDifference(const League& league, bool exact, std::FILE* out) {
    std::fprintf(out, "\n%s against %s, the difference between them:\n", league.players[0].c_str(),
                 league.players[1].c_str());
    Figures f;
    Tally t = headToHead(league, 0, 1);
    fillFigures(t, exact, f);
    f.cells[Los] = losCell(t, exact);
    std::vector<std::vector<std::string>> table = {headToHeadHeaders("player", exact),
                                                   headToHeadLine(league.players[0], f, exact)};
    std::vector<bool> left(table[0].size(), false);
    left[0] = true;
    printTable(table, left, out);
}

// The text report: the verdict, heading and legend, then by the league's shape: a gauntlet's
// challenger, the difference of two players, or the equilibria, standings and cross tables
// of three players or more; the game pairs of every pair last.
static void printText(const League& league, const Rankings& rankings, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    std::vector<Figures> rows = leagueFigures(league, order, rankings);
    bool exact = leagueIsExact(league);
    long long pairs = gamePairs(league);
    printVerdict(league, order, rankings, out);
    std::fprintf(out, "League of %s, %s: %s, %s\n",
                 counted((long long)league.players.size(), "player").c_str(),
                 counted(league.cards, "card").c_str(), counted(pairs, "game pair").c_str(),
                 counted(2 * pairs, "game").c_str());
    std::fputs(
        "A game pair is one start state played from both seats; a win scores 1, a tie 1/2.\n", out);
    bool gauntlet = leagueIsGauntlet(league), two = league.players.size() == 2;
    if (exact)
        std::fprintf(out,
                     "Every pair played all %lld start states: the figures are exact for this "
                     "generator.\n",
                     (long long)RandomStates);
    else
        std::fputs(
            "Intervals are 95% over game pairs; LOS %: the likelihood of superiority, "
            "from the two players' own game pairs.\n",
            out);
    if (gauntlet) {
        printChallenger(league, order, exact, out);
    } else if (two) {
        printDifference(league, exact, out);
    } else {
        printEquilibria(league, rankings, out);
        bool joint = rankings.fitStatus == FitStatus::Ok;
        std::fputs("\nStandings by score: field Elo is against the player's own opponents", out);
        if (!exact) std::fputs(", LOS % over the next player below", out);
        if (joint)
            std::fprintf(out,
                         "; joint Elo is the maximum-likelihood fit of all games at once, %s "
                         "at 0",
                         league.players[rankings.anchor].c_str());
        std::fputs(":\n", out);
        printStandings(rows, exact, joint, out);
        std::fputs("\nScore % of the row player against the column player:\n", out);
        printCross(league, order, rows, ScorePct, out);
        std::fputs("\nMean point difference per game, row player minus column player:\n", out);
        printCross(league, order, rows, MeanDiff, out);
        if (!exact) {
            std::fputs("\nLOS % of the row player over the column player:\n", out);
            printCross(league, order, rows, Los, out);
        }
    }
    printPairCounts(league, order, out);
}

// ---------------------------------------------------------------- csv and json

// The column names, then one line per row.
static void printCsv(const League& league, const Rankings& rankings, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    std::fputs(csvHeader(columnFields, Columns).c_str(), out);
    for (const Figures& f : leagueFigures(league, order, rankings))
        std::fputs(csvRow(f.cells, Columns).c_str(), out);
}

// One object: the league's own values, then the rows as objects of the same columns.
static void printJson(const League& league, const Rankings& rankings, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    long long pairs = gamePairs(league);
    std::fprintf(out, "{\n  \"cards\": %d,\n  \"players\": [", league.cards);
    for (size_t i = 0; i < league.players.size(); i++)
        std::fprintf(out, "%s%s", i > 0 ? ", " : "", jsonString(league.players[i]).c_str());
    std::fprintf(out, "],\n  \"game_pairs\": %lld,\n  \"exact\": %s,\n", pairs,
                 leagueIsExact(league) ? "true" : "false");
    std::fprintf(out, "  \"anchor\": %s,\n", jsonString(league.players[rankings.anchor]).c_str());
    std::fprintf(out, "  \"challenger\": %s,\n",
                 leagueIsGauntlet(league) ? jsonString(league.players[0]).c_str() : "null");
    std::fputs("  \"cycle\": ", out);
    if (rankings.cycle.empty()) std::fputs("null", out);
    for (size_t k = 0; k < rankings.cycle.size(); k++)
        std::fprintf(out, "%s%s", k == 0 ? "[" : ", ",
                     jsonString(league.players[rankings.cycle[k]]).c_str());
    std::fputs(rankings.cycle.empty() ? ",\n  \"rows\": [" : "],\n  \"rows\": [", out);
    std::vector<Figures> rows = leagueFigures(league, order, rankings);
    for (size_t r = 0; r < rows.size(); r++) {
        std::fputs(jsonRowSeparator((long long)r), out);
        std::fputs(jsonObject(columnFields, rows[r].cells, Columns).c_str(), out);
    }
    std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)rows.size()));
}

void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor) {
    Rankings rankings = leagueRankings(league, leagueStandings(league), anchor);
    if (form == ReportForm::Csv)
        printCsv(league, rankings, out);
    else if (form == ReportForm::Json)
        printJson(league, rankings, out);
    else
        printText(league, rankings, out);
}

}  // namespace tarn
