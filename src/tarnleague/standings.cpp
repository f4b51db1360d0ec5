/*
 * Keeps a league's results as one tally per pair of players and turns them into standings and
 * reports. startLeague lays out the pairs, addGamePair and mergeLeague fill their tallies, and
 * findPair reaches them by position, so the order of the pairs must not change. A pair is stored
 * once, from the side of the player with the lower index, and flipped when read from the other.
 * For printing, leagueStandings sorts the players, leagueFigures turns the tallies into rows of
 * text cells, and the text, CSV and JSON printers draw on those same rows.
 */
#include "standings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "random.h"
#include "table.h"
#include "text.h"

// ---------------------------------------------------------------- results

const char* leagueStatusText(LeagueStatus status) {
    // There is no default label, so a compiler can warn when a new status lacks its text; the "?"
    // below is for a value outside the enum.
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

// The same games seen from the other player's side. The outcome counts are mirrored, so the lowest
// swaps with the highest; games, ties and the sum of squares come over in the copy, as a squared
// difference is the same from both sides.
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

// Checks the whole player list before it touches the league, so a refused list leaves the old
// league as it was. Names must be distinct because standsAbove settles equal scores by name. A
// single player is accepted and gives a league without pairs.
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
    // Pairs go in as (0,1), (0,2), .. (1,2), .. with the lower index first; findPair computes
    // positions from exactly this order.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            PairResult pair;
            pair.first = i;
            pair.second = j;
            league.pairs.push_back(pair);
        }
    return LeagueStatus::Ok;
}

// Finds the pair by arithmetic instead of a search. flipped tells the caller that a is the stored
// pair's second player, so that its tally must be turned round; it is left unset when an index is
// out of range or a equals b.
const PairResult* findPair(const League& league, int a, int b, bool& flipped) {
    int n = (int)league.players.size();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return nullptr;
    flipped = a > b;
    int i = std::min(a, b), j = std::max(a, b);
    // Rows 0 .. i-1 hold n-1, n-2, .. n-i pairs; row i starts with (i, i+1).
    size_t index = (size_t)(i * n - i * (i + 1) / 2 + (j - i - 1));
    // With 4 players, the pair (1,3) gives 1 * 4 - 1 + 1 = 4, the fifth entry after (0,1), (0,2),
    // (0,3) and (1,2). The bound check covers a league whose pair list is shorter than its players
    // call for.
    return index < league.pairs.size() ? &league.pairs[index] : nullptr;
}

PairResult* findPair(League& league, int a, int b, bool& flipped) {
    // The cast to const picks the other overload; without it this one would call itself forever.
    // Taking const off the result is sound because the league came in as non-const.
    return const_cast<PairResult*>(findPair((const League&)league, a, b, flipped));
}

// Adds one game to a tally: half points 2, 1 or 0 for this side.
static int addGame(Tally& t, GameScore game) {
    t.games++;
    // Widened before the subtraction, so that the difference cannot overflow an int.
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

// Both scores are given from a's side, whichever seat a played. The two games are tallied on their
// own first and turned round as a whole if the pair is stored the other way, so the stored tally
// stays on its first player's side.
LeagueStatus addGamePair(League& league, int a, int b, GameScore first, GameScore second,
                         bool enumerated) {
    bool flipped = false;
    PairResult* pair = findPair(league, a, b, flipped);
    if (pair == nullptr || !pair->scheduled) return LeagueStatus::BadPair;
    Tally t;
    int halfPoints = addGame(t, first) + addGame(t, second);
    // The half points of both games index the outcome: a win and a tie make 2 + 1 = 3, two losses
    // 0.
    t.counts[halfPoints]++;
    long long pairDiff = ((long long)first.mine - first.theirs) + second.mine - second.theirs;
    // The square is of the two games' sum, not of each game: a win by 5 and a loss by 2 give 3 and
    // add 9. diffBounds relies on this, as it takes its variance over pairs.
    t.sumPairDiffSquares = pairDiff * pairDiff;
    addTally(pair->tally, flipped ? flipTally(t) : t);
    if (enumerated) pair->enumeratedPairs++;
    return LeagueStatus::Ok;
}

// Every check comes before the first addition, so a refused merge leaves into unchanged. The
// player lists must agree in order too, since pairs are matched by position alone.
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

// Both numbers must match. Enumerated pairs alone would not do: one further sampled pair lifts the
// tally to RandomStates + 1, and the figures would no longer weigh every start state equally.
bool pairIsExact(const PairResult& pair) {
    return pairMoments(pair.tally.counts).pairs == RandomStates &&
           pair.enumeratedPairs == RandomStates;
}

bool leagueIsExact(const League& league) {
    // Stays false when no pair is scheduled, so an empty league does not pass for an exact one.
    bool scheduled = false;
    for (const PairResult& pair : league.pairs) {
        if (!pair.scheduled) continue;
        if (!pairIsExact(pair)) return false;
        scheduled = true;
    }
    return scheduled;
}

// ---------------------------------------------------------------- standings

// The tally of player a against b (a != b), from a's side.
static Tally headToHead(const League& league, int a, int b) {
    bool flipped = false;
    const PairResult* pair = findPair(league, a, b, flipped);
    if (pair == nullptr) return Tally();
    return flipped ? flipTally(pair->tally) : pair->tally;
}

// True when x stands above y: more score per game (compared in integers), else the name.
static bool standsAbove(const League& league, const Standing& x, const Standing& y) {
    const Tally &a = x.tally, &b = y.tally;
    // Players without games go last. This must be settled before the products below, which would
    // be 0 on both sides against a player with no games and make that player level with everyone,
    // an order std::sort cannot work with.
    if ((a.games > 0) != (b.games > 0)) return a.games > 0;
    // Cross-multiplied to avoid rounding: 3 wins and a tie in 8 games against 2 wins in 4 compare
    // as 7 * 4 = 28 and 4 * 8 = 32, so the second stands above.
    long long left = (2 * a.wins + a.ties) * b.games, right = (2 * b.wins + b.ties) * a.games;
    if (left != right) return left > right;
    return league.players[x.player] < league.players[y.player];
}

// Sums each player's tallies against all the others, so every stored pair counts twice, once from
// each side. The player field keeps the index into league.players, which the sort would otherwise
// lose.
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
    // Must stay last: its value is the number of columns before it, and it sizes the field table
    // and the cells.
    Columns
};
static const JsonKind Num = JsonKind::Number, Str = JsonKind::String;
// Entries follow the order of Column, because names and cells are matched by index; a new column
// goes in at the same place in both.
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
                                                {"exact", JsonKind::Boolean}};

// One row's figures as text, "" where there is none.
struct Figures {
    std::string cells[Columns];
};

// The 95% interval of the mean point difference per game: half that of the mean pair
// difference, whose variance is taken over the game pairs.
static Bounds diffBounds(const Tally& t, long long pairs) {
    // The mean is per game pair, so sumDiff is divided by the pairs, not the games. The caller
    // makes sure that pairs is not 0.
    double n = (double)pairs, mean = (double)t.sumDiff / n;
    // Rounding can bring the difference slightly below 0 when all pairs came out alike, and the
    // square root would then give NaN.
    double variance = std::max((double)t.sumPairDiffSquares / n - mean * mean, 0.0);
    double half = 1.96 * std::sqrt(variance / n);
    // For 4 pairs with sumDiff 8 and squares 32, the mean is 2, the variance 8 - 4 = 4 and half
    // 1.96, which gives 0.02 to 1.98 per game.
    return {(mean - half) / 2, (mean + half) / 2};
}

// The figures of a tally; intervals only with two game pairs or more, outside exact mode.
static void fillFigures(const Tally& t, bool exact, Figures& f) {
    long long pairs = pairMoments(t.counts).pairs;
    // A single pair shows no spread, and exact results have no sampling error to put an interval
    // on.
    bool spread = !exact && pairs >= 2;
    f.cells[Games] = format("%lld", t.games);
    f.cells[Wins] = format("%lld", t.wins);
    f.cells[Ties] = format("%lld", t.ties);
    f.cells[Losses] = format("%lld", t.losses);
    double score = (double)t.wins + 0.5 * (double)t.ties;
    f.cells[Score] = fixed(score, 1);
    // Cells that would need a division by 0 are left empty; the text tables show them as a dash.
    if (t.games > 0) {
        f.cells[ScorePct] = fixed(100 * score / (double)t.games, 1);
        f.cells[MeanDiff] = fixed((double)t.sumDiff / (double)t.games, 2);
    }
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

// The rows of the machine-readable forms: each player against the field, then against each
// opponent, in standings order.
static std::vector<Figures> leagueFigures(const League& league,
                                          const std::vector<Standing>& order) {
    // Exactness is judged for the whole league: one scheduled pair short of it puts intervals on
    // every row with enough game pairs.
    bool exact = leagueIsExact(league);
    std::vector<Figures> rows;
    for (size_t r = 0; r < order.size(); r++) {
        int p = order[r].player;
        Figures field;
        fillFigures(order[r].tally, exact, field);
        field.cells[Rank] = format("%zu", r + 1);
        field.cells[Player] = league.players[p];
        // In a field row LOS is against the next player below only, so the last player has none.
        if (r + 1 < order.size())
            field.cells[Los] = losCell(headToHead(league, p, order[r + 1].player), exact);
        rows.push_back(field);
        for (const Standing& o : order) {
            // Each player thus gets one field row and one row per opponent, n rows in all;
            // printCross counts on this when it steps through them.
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
    // Sized by left, so no row may have more cells than left has entries.
    std::vector<int> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], (int)row[c].size());
    for (const auto& row : rows) std::fputs(tableLine(row, widths, left).c_str(), out);
}

static std::string orDash(const std::string& cell) {
    return cell.empty() ? "-" : cell;
}

// The standings table: one line per player, best first.
static void printStandings(const std::vector<Figures>& rows, bool exact, std::FILE* out) {
    // columns and headers run in parallel and must be extended together, as is done below for the
    // interval columns.
    std::vector<int> columns = {Rank, Player, Games, Score, ScorePct, Elo};
    std::vector<std::string> headers = {"rank", "player", "games", "score", "score %", "Elo"};
    if (!exact) {
        columns.insert(columns.end(), {EloLow, EloHigh, Los});
        headers.insert(headers.end(), {"low", "high", "LOS %"});
    }
    std::vector<std::vector<std::string>> table = {headers};
    for (const Figures& f : rows) {
        // Only rows against a single opponent fill this cell, and startLeague refuses empty names,
        // so an empty one marks a field row.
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
        // Takes the name from the player's field row and moves past it to the opponents' rows.
        table[r + 1].push_back(rows[at++].cells[Player]);
        // The diagonal must not advance at, since no row exists for a player against itself. With
        // 3 players, the second line reads rows 3, 4 and 5: the field row, then the first and the
        // third player.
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

// The text report: heading, legend, standings and the two cross tables.
static void printText(const League& league, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    std::vector<Figures> rows = leagueFigures(league, order);
    bool exact = leagueIsExact(league);
    long long pairs = gamePairs(league);
    // The number of games is taken as twice the pairs, which holds because addGamePair always adds
    // two games at once.
    std::fprintf(out, "League of %s, %s: %s, %s\n",
                 counted((long long)league.players.size(), "player").c_str(),
                 counted(league.cards, "card").c_str(), counted(pairs, "game pair").c_str(),
                 counted(2 * pairs, "game").c_str());
    std::fputs(
        "A game pair is one start state played from both seats; a win scores 1, a tie 1/2.\n", out);
    if (exact)
        std::fprintf(out,
                     "Elo against the field.\nEvery pair played all %lld start states: the "
                     "figures are exact for this generator.\n",
                     (long long)RandomStates);
    else
        std::fputs(
            "Elo against the field, with its 95% interval over game pairs.\nLOS %: likelihood "
            "of superiority over the next player below, from their own game pairs.\n",
            out);
    std::fputs("\n", out);
    printStandings(rows, exact, out);
    std::fputs("\nScore % of the row player against the column player:\n", out);
    // Must get the same order that the rows were built from, as the cells are found by position.
    printCross(league, order, rows, ScorePct, out);
    std::fputs("\nMean point difference per game, row player minus column player:\n", out);
    printCross(league, order, rows, MeanDiff, out);
}

// ---------------------------------------------------------------- csv and json

// The column names, then one line per row.
static void printCsv(const League& league, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    std::fputs(csvHeader(columnFields, Columns).c_str(), out);
    // Field rows and opponent rows come mixed in one list; a reader tells them apart by the empty
    // opponent.
    for (const Figures& f : leagueFigures(league, order))
        std::fputs(csvRow(f.cells, Columns).c_str(), out);
}

// One object: the league's own values, then the rows as objects of the same columns.
static void printJson(const League& league, std::FILE* out) {
    std::vector<Standing> order = leagueStandings(league);
    long long pairs = gamePairs(league);
    std::fprintf(out, "{\n  \"cards\": %d,\n  \"players\": [", league.cards);
    for (size_t i = 0; i < league.players.size(); i++)
        std::fprintf(out, "%s%s", i > 0 ? ", " : "", jsonString(league.players[i]).c_str());
    std::fprintf(out, "],\n  \"game_pairs\": %lld,\n  \"exact\": %s,\n  \"rows\": [", pairs,
                 leagueIsExact(league) ? "true" : "false");
    std::vector<Figures> rows = leagueFigures(league, order);
    for (size_t r = 0; r < rows.size(); r++) {
        // The separator is chosen by row index and the closing text by the row count, so the array
        // is also closed when there are no rows.
        std::fputs(jsonRowSeparator((long long)r), out);
        std::fputs(jsonObject(columnFields, rows[r].cells, Columns).c_str(), out);
    }
    std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)rows.size()));
}

// A form that is neither CSV nor JSON gets the text report.
void printLeague(const League& league, ReportForm form, std::FILE* out) {
    if (form == ReportForm::Csv)
        printCsv(league, out);
    else if (form == ReportForm::Json)
        printJson(league, out);
    else
        printText(league, out);
}
