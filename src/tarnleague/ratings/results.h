// A league's results added up (games into pairs, leagues into leagues), its standings and
// its report.
//
// Every field of a result is a count or an integer sum, so results gathered apart (one
// shard directory each, over disjoint start states) merge by plain addition, and a report
// of the merged league is the same bytes whatever order the shards were added in.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/table.h"
#include "tarnleague/league.h"

namespace tarn {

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

// The final scores of one game from a given player's side: its points, then the other's.
struct GameScore {
    int mine, theirs;
};

// Adds the two games of one start state between players a and b (scores from a's side);
// enumerated when it is part of the enumeration of every start state. BadPair for a pair
// that is not scheduled.
LeagueStatus addGamePair(League& league, int a, int b, GameScore first, GameScore second,
                         bool enumerated);

// Adds other's results to into's; nothing changes unless both have the same players in the
// same order, the same card count and the same pairs scheduled.
LeagueStatus mergeLeague(League& into, const League& other);

// An empty league of the plan's players and cards, the pairs it does not play unscheduled.
League emptyLeague(const LeaguePlan& plan);

// Adds a unit's result to the league (enumerated under All).
void addResult(League& league, const LeaguePlan& plan, const UnitResult& result);

// A pair is exact when it has played every start state once, each in the enumeration (shards
// of disjoint start states assumed); a league when it schedules pairs and every scheduled
// one is exact.
bool pairIsExact(const PairResult& pair);
bool leagueIsExact(const League& league);

// The tally of player a against b (a != b), from a's side; empty for no such pair.
Tally headToHead(const League& league, int a, int b);

// One player's line of the standings, against the whole field, from its side.
struct Standing {
    int player = 0;  // index into League::players
    Tally tally;
};

// The standings, best first: by score per game (the same as by score when all played as
// many games), equal ones by name in byte order; players without games last, by name.
std::vector<Standing> leagueStandings(const League& league);

// Prints the league's report. Text: a heading, the standings (rank, player, games, score,
// score %, Elo against the field with its 95% interval, LOS % over the next player below),
// and the cross tables of score % and mean point difference per game, rows and columns in
// standings order; an exact league has no interval or LOS columns and says it is exact.
//
// Csv and Json: one row per player against the field, each followed by one row per
// opponent in standings order, all with the columns
//     rank, player, opponent (empty against the field), games, wins, ties, losses, score,
//     score_pct, elo, elo_low, elo_high, los_pct, mean_diff, diff_low, diff_high, exact
// where elo is against the field or the opponent, los_pct is over the next player below
// (field rows) or over the opponent, diff_low and diff_high are the 95% interval of the mean
// point difference per game over game pairs, and exact (1 or 0, true or false) is the
// league's. A figure that does not exist (no games, intervals and LOS of fewer than two game
// pairs or of an exact league, LOS of the last player) is empty in Csv and null in Json.
// Json is one object: cards, players (given order), game_pairs, exact, rows (objects).
void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor = -1);

}  // namespace tarn
