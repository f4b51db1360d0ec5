/*
 * Keeps one tally for each unordered pair of players, stored from the side of the player with the
 * lower index. Results that come in or are asked for from the other side are flipped on the way.
 * startLeague lays the pairs out in a fixed order, and findPair turns two player indexes into a
 * position in that order. addGamePair and mergeLeague update both the tally and the outcomes by
 * place, and outcomesRecorded compares the two to tell whether they still agree.
 */
#include "tarnleague/ratings/results.h"

#include <algorithm>

#include "game/random.h"

namespace tarn {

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
    // Reached only by a value outside the enumeration, since every case above returns.
    return "?";
}

Tally flipTally(const Tally& t) {
    Tally f = t;
    // The two sides' half points add up to 4, so a game pair counted under 3 here belongs under 1
    // for the other side. Games, ties and the squared differences are the same from both sides and
    // stay as copied.
    for (int k = 0; k < PairOutcomes; k++) f.counts[k] = t.counts[PairOutcomes - 1 - k];
    f.wins = t.losses;
    f.losses = t.wins;
    f.sumDiff = -t.sumDiff;
    for (int k = 0; k < ForfeitKinds; k++) {
        f.forfeits[k] = t.otherForfeits[k];
        f.otherForfeits[k] = t.forfeits[k];
    }
    return f;
}

long long forfeitCount(const Tally& t) {
    long long n = 0;
    for (long long k : t.forfeits) n += k;
    return n;
}

void addTally(Tally& into, const Tally& other) {
    for (int k = 0; k < PairOutcomes; k++) into.counts[k] += other.counts[k];
    into.games += other.games;
    into.wins += other.wins;
    into.ties += other.ties;
    into.losses += other.losses;
    into.sumDiff += other.sumDiff;
    into.sumPairDiffSquares += other.sumPairDiffSquares;
    for (int k = 0; k < ForfeitKinds; k++) {
        into.forfeits[k] += other.forfeits[k];
        into.otherForfeits[k] += other.otherForfeits[k];
    }
}

LeagueStatus startLeague(League& league, const std::vector<std::string>& players, int cards) {
    if (players.empty()) return LeagueStatus::BadPlayers;
    // Each name is compared with those before it, and all checks come before the first write, so a
    // refused list leaves the league as it was.
    for (size_t i = 0; i < players.size(); i++) {
        if (players[i].empty()) return LeagueStatus::BadPlayers;
        for (size_t j = 0; j < i; j++)
            if (players[j] == players[i]) return LeagueStatus::BadPlayers;
    }
    league.players = players;
    league.cards = cards;
    league.pairs.clear();
    int n = (int)players.size();
    // findPair computes positions from this exact order, so the two must change together.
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
    // On this return flipped is not written; callers must test the pointer before they rely on it.
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return nullptr;
    flipped = a > b;
    // With 4 players, a = 3 and b = 1 give i = 1, j = 3 and index 4 - 1 + 1 = 4, which is (1,3)
    // after (0,1), (0,2), (0,3) and (1,2).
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
    // Widened before the subtraction, so the difference is not taken in int.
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

Tally gamePairTally(GameScore first, GameScore second) {
    Tally t;
    int halfPoints = addGame(t, first) + addGame(t, second);
    t.counts[halfPoints]++;
    // The square is of the two games' summed difference, not a sum of two squares: 30-20 and 10-15
    // give 10 - 5 = 5 and so 25, with the half points 2 + 0 counted under 2.
    long long pairDiff = ((long long)first.mine - first.theirs) + second.mine - second.theirs;
    t.sumPairDiffSquares = pairDiff * pairDiff;
    return t;
}

PairOutcome gamePairOutcome(GameScore first, GameScore second) {
    Tally t = gamePairTally(first, second);
    PairOutcome o;
    // The tally holds a single game pair, so exactly one count is nonzero and its index is the
    // half points.
    for (int k = 0; k < PairOutcomes; k++)
        if (t.counts[k] > 0) o.halfPoints = (signed char)k;
    o.diff = (short)t.sumDiff;
    return o;
}

PairOutcome flipOutcome(PairOutcome o) {
    // NoOutcome has to be left out: mirrored like a real value, -1 would become 5.
    if (o.halfPoints != NoOutcome) o.halfPoints = (signed char)(PairOutcomes - 1 - o.halfPoints);
    o.diff = (short)-o.diff;
    return o;
}

void recordOutcome(PairResult& pair, long long place, PairOutcome outcome) {
    if (place < 0 || outcome.halfPoints == NoOutcome) return;
    // Places skipped by the growth hold NoOutcome and are not counted in recorded until they are
    // filled.
    if ((size_t)place >= pair.outcomes.size()) pair.outcomes.resize((size_t)place + 1);
    PairOutcome& at = pair.outcomes[(size_t)place];
    if (at.halfPoints != NoOutcome) return;
    at = outcome;
    pair.recorded++;
}

bool outcomesRecorded(const League& league) {
    for (const PairResult& p : league.pairs)
        if (p.scheduled && p.recorded != pairMoments(p.tally.counts).pairs) return false;
    return true;
}

LeagueStatus addGamePair(League& league, int a, int b, GameScore first, GameScore second,
                         bool enumerated, long long place) {
    bool flipped = false;
    PairResult* pair = findPair(league, a, b, flipped);
    if (pair == nullptr || !pair->scheduled) return LeagueStatus::BadPair;
    PairOutcome o = gamePairOutcome(first, second);
    // Must run before addTally below: after three game pairs the default place is 3, and counting
    // the new one first would leave a gap.
    if (place < 0) place = pairMoments(pair->tally.counts).pairs;
    recordOutcome(*pair, place, flipped ? flipOutcome(o) : o);
    Tally t = gamePairTally(first, second);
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
    // Every check is done by now, so a refused merge has changed nothing. The shard numbers and
    // the resampling seed of into are kept.
    for (size_t i = 0; i < into.pairs.size(); i++) {
        PairResult& pair = into.pairs[i];
        addTally(pair.tally, other.pairs[i].tally);
        pair.enumeratedPairs += other.pairs[i].enumeratedPairs;
        const std::vector<PairOutcome>& more = other.pairs[i].outcomes;
        // Where both leagues hold the same place, into's outcome stays while the tallies have both
        // been added, which outcomesRecorded then reports.
        for (size_t place = 0; place < more.size(); place++)
            recordOutcome(pair, (long long)place, more[place]);
    }
    return LeagueStatus::Ok;
}

bool pairIsExact(const PairResult& pair) {
    // The number of game pairs alone would not do, since sampled ones can repeat a start state;
    // the enumerated count has to match as well.
    return pairMoments(pair.tally.counts).pairs == RandomStates &&
           pair.enumeratedPairs == RandomStates;
}

bool leagueIsExact(const League& league) {
    bool scheduled = false;
    for (const PairResult& pair : league.pairs) {
        if (!pair.scheduled) continue;
        if (!pairIsExact(pair)) return false;
        // Without this flag a league that schedules no pair would fall through the loop and count
        // as exact.
        scheduled = true;
    }
    return scheduled;
}

Tally headToHead(const League& league, int a, int b) {
    bool flipped = false;
    const PairResult* pair = findPair(league, a, b, flipped);
    // The empty tally adds nothing, so a caller may sum over opponents without a check.
    if (pair == nullptr) return Tally();
    return flipped ? flipTally(pair->tally) : pair->tally;
}

long long gamePairs(const League& league) {
    long long pairs = 0;
    for (const PairResult& p : league.pairs) pairs += pairMoments(p.tally.counts).pairs;
    return pairs;
}

}  // namespace tarn
