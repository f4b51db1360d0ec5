/*
 * Lays out a league's text report as a verdict, a summary and a series of aligned tables.
 * printLeagueText computes the standings order and the rows of figures once and passes them down,
 * so the tables built from them agree on who comes first. Those rows mix one line per player
 * against the field with lines per opponent, told apart by an empty Opponent cell, and the cross
 * tables depend on their exact sequence. A gauntlet, a two-player league and a larger league each
 * get their own middle section, while the pair counts, forfeits and costs close the report for all
 * three. Each table is collected as strings and goes through printTable, which needs every cell
 * before it can set the widths.
 */
#include "tarnleague/report/text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/table.h"
#include "base/text.h"
#include "game/forfeit.h"
#include "game/random.h"
#include "tarnleague/report/figures.h"
#include "tarnleague/report/verdict.h"

namespace tarn {

using namespace column;

// Prints rows (the first the headers) with every column as wide as its widest cell.
static void printTable(const std::vector<std::vector<std::string>>& rows,
                       const std::vector<bool>& left, std::FILE* out) {
    // There is one width per entry of left, so left must be at least as long as the longest row;
    // callers size it from the header row or from the columns they chose.
    std::vector<int> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], (int)row[c].size());
    for (const auto& row : rows) std::fputs(tableLine(row, widths, left).c_str(), out);
}

// An empty cell stands for a figure that is not given; the dash keeps its place visible in the
// table.
static std::string orDash(const std::string& cell) {
    return cell.empty() ? "-" : cell;
}

// The standings table: one line per player, best first, with the joint fit where there is
// one, and the forfeits where a game was lost by one.
static void printStandings(const std::vector<Figures>& rows, bool exact, bool joint, bool forfeits,
                           std::FILE* out) {
    // columns and headers grow in step, one header per column, because cells are matched to
    // headers by position alone. An exact league without a joint fit or forfeits has 6 columns; a
    // sampled one with both has 6 + 3 + 3 + 1 = 13.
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
    if (forfeits) {
        columns.push_back(Forfeits);
        headers.push_back("forfeits");
    }
    std::vector<std::vector<std::string>> table = {headers};
    for (const Figures& f : rows) {
        // Rows that name an opponent belong to the cross tables; only a player's row against the
        // field goes in the standings.
        if (!f.cells[Opponent].empty()) continue;
        std::vector<std::string> line;
        for (int c : columns) line.push_back(orDash(f.cells[c]));
        table.push_back(line);
    }
    std::vector<bool> left(columns.size(), false);
    // Column 1 is the player's name, the only text column, so it alone is aligned left.
    left[1] = true;
    printTable(table, left, out);
}

// Where the joint fit rates a player above one that beats it head to head (beyond the
// interval of their score; by any margin in an exact league), a note says so: the fit gives
// each player one rating and so has no room for a cycle.
static void printFitAgainstHeadToHead(const League& league, const std::vector<Standing>& order,
                                      const Rankings& r, std::FILE* out) {
    std::vector<std::string> against;
    for (const Standing& a : order)
        for (const Standing& b : order) {
            // Filled in by beatsBeyondInterval, which the && reaches only for two different
            // players whose fitted order goes against a. Each ordered pair is tried once, so a and
            // b also swap roles. The fit's ratings are read without a check, so the caller must
            // have a fit that succeeded.
            double score = 0;
            if (a.player != b.player && r.fit.elo[b.player] > r.fit.elo[a.player] &&
                beatsBeyondInterval(league, a.player, b.player, score))
                against.push_back(league.players[a.player] + " beats " + league.players[b.player] +
                                  " (" + fixed(100 * score, 1) + "%)");
        }
    if (against.empty()) return;
    std::fprintf(out,
                 "Note: the joint fit rates %s below %s %s head to head%s: %s; it gives each "
                 "player one rating, so it has no room for cycles.\n",
                 against.size() == 1 ? "a player" : "players", against.size() == 1 ? "one" : "ones",
                 against.size() == 1 ? "it beats" : "they beat",
                 leagueIsExact(league) ? "" : ", beyond the interval of their score",
                 prose(against).c_str());
}

// A cross table of one column of the pair rows: row player against column player.
static void printCross(const League& league, const std::vector<Standing>& order,
                       const std::vector<Figures>& rows, int column, std::FILE* out) {
    std::vector<std::vector<std::string>> table(order.size() + 1);
    table[0].push_back("");
    for (const Standing& s : order) table[0].push_back(league.players[s.player]);
    // With n players each one takes n consecutive rows, its field row and then n - 1 opponents, so
    // for 3 players the second one's rows start at index 3. The opponents must follow the same
    // order as the columns.
    size_t at = 0;  // rows run field, opponents ... for each player in order
    for (size_t r = 0; r < order.size(); r++) {
        table[r + 1].push_back(rows[at++].cells[Player]);
        // The diagonal stays blank and must not advance at, since no row exists for a player
        // against itself; advancing there would shift all later cells.
        for (size_t c = 0; c < order.size(); c++)
            table[r + 1].push_back(c == r ? "" : orDash(rows[at++].cells[column]));
    }
    std::vector<bool> left(order.size() + 1, false);
    left[0] = true;
    printTable(table, left, out);
}

// One equilibrium's table: rank, player, weight %, result, players in its ranking order; of
// a resampled sample also the 95% interval of each result and the share of the resamples in
// which the player is the strongest.
static void printEquilibrium(const League& league, const Equilibrium& eq,
                             const std::vector<int>& order, const AimVerdict& aim, bool spread,
                             int decimals, std::FILE* out) {
    // With spread, three more headers are added here and three more cells to each line below; both
    // must change together.
    std::vector<std::vector<std::string>> table = {{"rank", "player", "weight %", "result"}};
    if (spread) table[0].insert(table[0].end(), {"low", "high", "strongest %"});
    for (int p : order) {
        // Weights, like the shares below, are fractions and are multiplied by 100, so 0.25 prints
        // as 25.0; results are printed in the unit they are held in. A player outside the support
        // shows a dash rather than 0.0.
        table.push_back({format("%d", eq.ranks[p]), league.players[p],
                         eq.weights[p] > 0 ? fixed(100 * eq.weights[p], 1) : "-",
                         fixed(eq.results[p], decimals)});
        if (spread)
            table.back().insert(table.back().end(), {fixed(aim.results[p].low, decimals),
                                                     fixed(aim.results[p].high, decimals),
                                                     fixed(100 * aim.share[p], 1)});
    }
    std::vector<bool> left(table[0].size(), false);
    left[1] = true;
    printTable(table, left, out);
}

// The support of an equilibrium, in its order.
static std::string supportOf(const League& league, const Equilibrium& eq,
                             const std::vector<int>& order) {
    // Only players with a positive weight belong to the support; the order passed in decides how
    // they are listed.
    std::vector<std::string> names;
    for (int p : order)
        if (eq.weights[p] > 0) names.push_back(league.players[p]);
    return prose(names);
}

// Both equilibria, when they were solved.
static void printEquilibria(const League& league, const Rankings& r, const LeagueVerdict& v,
                            std::FILE* out) {
    // Holds references into the rankings and the verdict, so an entry is valid only while those
    // are, which here is the length of the call.
    struct Shown {
        EquilibriumStatus status;
        const Equilibrium& eq;
        const std::vector<int>& order;
        const AimVerdict& aim;
        const char* heading;  // with %s for the support
        int decimals;
    };
    const Shown shown[] = {
        {r.pointsStatus, r.points, r.pointsOrder, v.points,
         "\nThe league's equilibrium on points, the mixture of players that nobody beats in mean "
         "points per game (its support: %s); each player's result is its mean point difference "
         "per game against that mixture",
         2},
        {r.scoreStatus, r.score, r.scoreOrder, v.score,
         "\nThe league's equilibrium on score, the same in score per game (its support: %s); "
         "each player's result is its score % against that mixture, minus 50",
         1}};
    // Without resamples there are no intervals or shares to show, so both the extra columns and
    // the words that explain them are dropped.
    bool spread = v.resamples > 0;
    for (const Shown& s : shown) {
        // An equilibrium that was not solved is passed over on its own; the other one is still
        // printed.
        if (s.status != EquilibriumStatus::Ok) continue;
        std::string support = supportOf(league, s.eq, s.order);
        std::string heading = s.heading;
        // The support is put in by text replacement, not by format, because the score heading also
        // holds a bare percent sign that format would read as a conversion. The sentence appended
        // below does go through format and therefore doubles its percent sign.
        heading.replace(heading.find("%s"), 2, support);
        if (spread)
            heading += format(
                ", with its 95%% interval over %d resamples of the start states and the share "
                "of them in which the player is the strongest",
                v.resamples);
        std::fputs((heading + ":\n").c_str(), out);
        printEquilibrium(league, s.eq, s.order, s.aim, spread, s.decimals, out);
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
    // The five outcome headers stand for counts[0] to counts[4], where index k means k/2 points
    // from the two games: counts[3] is the 3/2 column.
    std::vector<std::vector<std::string>> table = {
        {"player", "opponent", "0", "1/2", "1", "3/2", "2", "draw %"}};
    bool gauntlet = leagueIsGauntlet(league);
    // Starting b after a visits each pair once, with the better placed player as x.
    for (size_t a = 0; a < order.size(); a++)
        for (size_t b = a + 1; b < order.size(); b++) {
            int x = order[a].player, y = order[b].player;
            // Player 0 is the challenger and is brought to the first side wherever it stands;
            // pairs without it are then skipped. With the order 2, 0, 1 the pair (2, 0) becomes
            // (0, 2), (2, 1) is skipped and (0, 1) is kept.
            if (gauntlet && y == 0) std::swap(x, y);
            if (gauntlet && x != 0) continue;
            Tally t = headToHead(league, x, y);
            std::vector<std::string> line = {league.players[x], league.players[y]};
            for (int k = 0; k < PairOutcomes; k++) line.push_back(format("%lld", t.counts[k]));
            // A pair without games gets a dash, which also avoids dividing by zero; 30 ties in 200
            // games print as 15.0.
            line.push_back(t.games > 0 ? fixed(100 * (double)t.ties / (double)t.games, 1) : "-");
            table.push_back(line);
        }
    printTable(table, {true, true, false, false, false, false, false, false}, out);
}

// Whether a game of the league was lost by forfeit.
static bool anyForfeit(const League& league) {
    // The tally and its flipped copy are both counted, so that a forfeit by either player of the
    // pair is found.
    for (const PairResult& p : league.pairs)
        if (forfeitCount(p.tally) + forfeitCount(flipTally(p.tally)) > 0) return true;
    return false;
}

// Each player's games lost by forfeit, by kind, in standings order.
static void printForfeits(const League& league, const std::vector<Figures>& rows, std::FILE* out) {
    std::fputs(
        "\nGames lost by forfeit, by kind (each scored as the loss of every stake of its "
        "deal):\n",
        out);
    std::vector<std::vector<std::string>> table = {{"player", "forfeits"}};
    for (int k = 0; k < ForfeitKinds; k++) table[0].push_back(forfeitName(forfeitOfIndex(k)));
    for (const Figures& f : rows) {
        if (!f.cells[Opponent].empty()) continue;
        std::vector<std::string> line = {f.cells[Player]};
        // Relies on the column constants from Forfeits to ForfeitError being consecutive: the
        // total first, then one per kind in the order of forfeitOfIndex. Their number must be 1 +
        // ForfeitKinds to match the headers above.
        for (int c = Forfeits; c <= ForfeitError; c++) line.push_back(f.cells[c]);
        table.push_back(line);
    }
    std::vector<bool> left(table[0].size(), false);
    left[0] = true;
    printTable(table, left, out);
    (void)league;
}

// What each player's moves took, in standings order: times, apart from every other figure.
static void printCosts(const std::vector<Figures>& rows, std::FILE* out) {
    std::vector<std::vector<std::string>> table = {
        {"player", "moves timed", "CPU us/move", "wall us/move"}};
    // Keeps the field rows that have timed moves, so a player without timings is left out instead
    // of shown with dashes.
    for (const Figures& f : rows)
        if (f.cells[Opponent].empty() && !f.cells[MovesTimed].empty())
            table.push_back(
                {f.cells[Player], f.cells[MovesTimed], f.cells[CpuPerMove], f.cells[WallPerMove]});
    // Only the header is there, so no player was timed and the whole section, its introduction
    // included, is omitted.
    if (table.size() == 1) return;
    std::fputs(
        "\nWhat each player's moves took (times, which vary from run to run): CPU time "
        "is its own, an outside player's that of its processes; wall time is from the "
        "question to the answer:\n",
        out);
    printTable(table, {true, false, false, false}, out);
}

// Head-to-head figures of one side: a row of the challenger's or the two-player table.
static std::vector<std::string> headToHeadLine(const std::string& name, const Figures& f,
                                               bool exact) {
    // The cells must follow the sequence of headToHeadHeaders for the same value of exact: 6
    // columns in an exact league and 11 otherwise, when the intervals and LOS are added.
    std::vector<std::string> line = {name, f.cells[Games], f.cells[Score], f.cells[ScorePct],
                                     f.cells[Elo]};
    if (!exact) line.insert(line.end(), {f.cells[EloLow], f.cells[EloHigh], f.cells[Los]});
    line.push_back(f.cells[MeanDiff]);
    if (!exact) line.insert(line.end(), {f.cells[DiffLow], f.cells[DiffHigh]});
    for (std::string& cell : line) cell = orDash(cell);
    return line;
}

// The counterpart of headToHeadLine. The first header is a parameter because the gauntlet table
// lists opponents while the two-player table lists the player itself.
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
        // The challenger has no game against itself; its own standing is used for the overall line
        // instead.
        if (s.player == 0) continue;
        Figures f;
        Tally t = headToHead(league, 0, s.player);
        fillFigures(t, exact, f);
        // The LOS cell is set apart from the other figures, and headToHeadLine shows it only when
        // the league is not exact.
        f.cells[Los] = losCell(t, exact);
        table.push_back(headToHeadLine(league.players[s.player], f, exact));
    }
    // A second pass, so that the overall line comes last wherever the challenger stands in the
    // order.
    for (const Standing& s : order)
        if (s.player == 0) {
            Figures f;
            // The overall line covers several opponents, so its intervals and LOS come from the
            // spread over the field, not from the tally alone as in the lines above.
            Spread spread = fieldSpread(league, s);
            fillFigures(s.tally, spread, exact, f);
            f.cells[Los] = losCell(spread, exact);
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
    // Taken from player 0's side, so a positive mean difference favours the first player named in
    // the heading.
    Tally t = headToHead(league, 0, 1);
    fillFigures(t, exact, f);
    f.cells[Los] = losCell(t, exact);
    std::vector<std::vector<std::string>> table = {headToHeadHeaders("player", exact),
                                                   headToHeadLine(league.players[0], f, exact)};
    std::vector<bool> left(table[0].size(), false);
    left[0] = true;
    printTable(table, left, out);
}

void printLeagueText(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                     std::FILE* out, const std::vector<PlayerCost>* costs) {
    // printLeague ranks the league from leagueStandings too, so this order matches the one behind
    // the rankings passed in.
    std::vector<Standing> order = leagueStandings(league);
    std::vector<Figures> rows = leagueFigures(league, order, rankings, verdict, costs);
    bool forfeits = anyForfeit(league);
    bool exact = leagueIsExact(league);
    long long pairs = gamePairs(league);
    // The verdict is printed before the summary and the tables, so the reader meets the conclusion
    // first.
    printVerdict(league, order, rankings, verdict, out);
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
    // Gauntlet is tested first, so a gauntlet with just two players gets the challenger's table
    // and not the difference table.
    if (gauntlet) {
        printChallenger(league, order, exact, out);
    } else if (two) {
        printDifference(league, exact, out);
    } else {
        printEquilibria(league, rankings, verdict, out);
        // Without a successful fit the joint columns, their explanation and the head-to-head note
        // are all left out, and the anchor is not used as an index.
        bool joint = rankings.fitStatus == FitStatus::Ok;
        std::fputs("\nStandings by score: field Elo is against the player's own opponents", out);
        if (!exact) std::fputs(", LOS % over the next player below", out);
        if (joint)
            std::fprintf(out,
                         "; joint Elo is the maximum-likelihood fit of all games at once, %s "
                         "at 0",
                         league.players[rankings.anchor].c_str());
        std::fputs(":\n", out);
        printStandings(rows, exact, joint, forfeits, out);
        if (joint) printFitAgainstHeadToHead(league, order, rankings, out);
        std::fputs("\nScore % of the row player against the column player:\n", out);
        printCross(league, order, rows, ScorePct, out);
        std::fputs("\nMean point difference per game, row player minus column player:\n", out);
        printCross(league, order, rows, MeanDiff, out);
        // An exact league has no sampling uncertainty to express, so its LOS table is dropped, as
        // the LOS and interval columns are in the standings.
        if (!exact) {
            std::fputs("\nLOS % of the row player over the column player:\n", out);
            printCross(league, order, rows, Los, out);
        }
    }
    printPairCounts(league, order, out);
    if (forfeits) printForfeits(league, rows, out);
    printCosts(rows, out);
}

}  // namespace tarn
