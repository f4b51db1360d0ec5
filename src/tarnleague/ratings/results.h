// A league's results: the tally of games of every pair of players, added up game pair by
// game pair, and leagues of the same players merged by addition.
//
// Every field of a result is a count or an integer sum, so results gathered apart (one
// shard directory each, over disjoint start states) merge by plain addition, and a report
// of the merged league is the same bytes whatever order the shards were added in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/forfeit.h"
#include "tarnleague/ratings/elo.h"

namespace tarn {

// Games against an opponent (or the whole field) from one side.
struct Tally {
    long long counts[PairOutcomes] = {};  // game pairs by this side's half points 0..4
    long long games = 0, wins = 0, ties = 0, losses = 0;
    long long sumDiff = 0;  // of every game's point difference, this side's minus the other's
    // Of the squares of each game pair's difference (the sum of its two games').
    long long sumPairDiffSquares = 0;
    // Games this side lost by forfeit, and games the other side did, by kind (game/forfeit.h:
    // the kinds in their order). They are among the games above, each with its forfeit score.
    long long forfeits[ForfeitKinds] = {}, otherForfeits[ForfeitKinds] = {};
};

// All the games of a tally that this side forfeited.
long long forfeitCount(const Tally& tally);

// The same games from the other side.
Tally flipTally(const Tally& tally);
void addTally(Tally& into, const Tally& other);

// The final scores of one game from a given player's side: its points, then the other's.
struct GameScore {
    int mine, theirs;
};

// The tally of the two games of one start state, scores from one side.
Tally gamePairTally(GameScore first, GameScore second);

// The two games of one start state as the league's resampling sees them, from one side: the
// half points of both games together (0 .. 4; NoOutcome where the pair has not played that
// state) and the sum of their point differences.
constexpr signed char NoOutcome = -1;
struct PairOutcome {
    signed char halfPoints = NoOutcome;
    short diff = 0;
};
PairOutcome gamePairOutcome(GameScore first, GameScore second);
PairOutcome flipOutcome(PairOutcome outcome);

// The games of two players: first < second, as indexes into League::players, and the
// tally from the first's side.
struct PairResult {
    int first = 0, second = 0;
    Tally tally;
    // Game pairs played in the enumeration of every start state (the runner's --all).
    long long enumeratedPairs = 0;
    // False for a pair that the league does not play (two challengers of a gauntlet): it
    // takes no games and does not count against the league being exact.
    bool scheduled = true;
    // Its game pairs one by one, by their place in the league's sequence of start states
    // (every pair plays the same sequence), from the first's side, where they are known:
    // recorded counts the places held. A place given twice is held once.
    std::vector<PairOutcome> outcomes;
    long long recorded = 0;
};

struct League {
    std::vector<std::string> players;  // in their given order
    int cards = 0;
    // One per unordered pair, in the order (0,1), (0,2) .. (0,n-1), (1,2) .. (n-2,n-1).
    std::vector<PairResult> pairs;
    int shard = 0, shards = 0;       // the results of shard K of N alone; 0 of 0: not one shard's
    std::uint64_t resampleSeed = 0;  // of the report's resampling of the game pairs
};

enum class LeagueStatus {
    Ok,
    BadPlayers,    // no players, or an empty or repeated name
    BadPair,       // a player index out of range, or a player against itself
    OtherPlayers,  // merging leagues of other players or another order of them
    OtherCards,    // merging leagues of another card count
    OtherPairs     // merging leagues that schedule other pairs
};

// A short text for a status, for the caller's message.
const char* leagueStatusText(LeagueStatus status);

// Makes an empty league of the players (all their pairs, no games) with a card count.
LeagueStatus startLeague(League& league, const std::vector<std::string>& players, int cards);

// The result of players a and b (a != b); flipped is set when a is its second.
PairResult* findPair(League& league, int a, int b, bool& flipped);
const PairResult* findPair(const League& league, int a, int b, bool& flipped);

// Adds the two games of one start state between players a and b (scores from a's side), at
// its place in the sequence of start states (-1: the pair's next, after its game pairs so
// far); enumerated when it is part of the enumeration of every start state. BadPair for a
// pair that is not scheduled.
LeagueStatus addGamePair(League& league, int a, int b, GameScore first, GameScore second,
                         bool enumerated, long long place = -1);

// Records a game pair of the pair at a place in the sequence of start states (the tally is
// the caller's); a place already held stays as it was and is not counted again.
void recordOutcome(PairResult& pair, long long place, PairOutcome outcome);

// Whether every game pair of every scheduled pair is recorded by its place, so that the
// league's game pairs can be resampled by start state.
bool outcomesRecorded(const League& league);

// Adds other's results to into's; nothing changes unless both have the same players in the
// same order, the same card count and the same pairs scheduled.
LeagueStatus mergeLeague(League& into, const League& other);

// A pair is exact when it has played every start state once, each in the enumeration (shards
// of disjoint start states assumed); a league when it schedules pairs and every scheduled
// one is exact.
bool pairIsExact(const PairResult& pair);
bool leagueIsExact(const League& league);

// The tally of player a against b (a != b), from a's side; empty for no such pair.
Tally headToHead(const League& league, int a, int b);

// The game pairs of every pair of the league together.
long long gamePairs(const League& league);

}  // namespace tarn
