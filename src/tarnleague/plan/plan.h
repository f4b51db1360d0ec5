// A league's plan: who plays whom at how many cards, from which start states, cut into units
// of work and shards; and the text of its file.
//
// A start state is a state of the random source (0 .. RandomStates-1) set just before a game's
// deal. Every pair plays the same sequence of start states, each from both seats: the pair's
// first player as A, then its second as A. The sequence is 0, 1, .. for --all, and a random
// permutation of every state drawn from the plan's seed otherwise (its first `games` states,
// or as many as a sequential test needs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"
#include "outside/definition.h"

namespace tarn {

// How a unit's games are kept: a plain log, a gzip-compressed log, or no log.
enum class LogForm { Plain, Gzip, None };

// Which start states every pair plays.
enum class StateChoice {
    Sample,  // the first `games` of the seed's permutation
    All,     // every start state, in order
    Sprt     // the seed's permutation, in units, until the sequential test decides
};

struct SprtBounds {
    double elo0 = 0, elo1 = 0, alpha = 0, beta = 0;
};

struct LeaguePlan {
    std::vector<std::string> players;  // the names as the players keep them, in given order
    int cards = Suitsize;
    bool gauntlet = false;  // the first player against each of the others only
    StateChoice choice = StateChoice::Sample;
    long long games = 0;     // start states per pair, Sample only
    std::uint64_t seed = 0;  // of the permutation, Sample and Sprt
    SprtBounds sprt;         // Sprt only
    int shard = 1, shards = 1;
    // A league extended with more players: how many players it had at each earlier stage,
    // in order (empty for a league that has had all its players from the start). The units
    // of each stage's new pairs are numbered after those of the stages before.
    std::vector<int> stages;
    // The definitions of its outside players, in the order of players (none for a league of
    // tarn's own players): a league whose definitions differ is another league.
    std::vector<EngineDefinition> engines;
};

// The pairs the plan plays, as (first, second) player indexes, first < second: every pair in
// standings order, or (0, 1) .. (0, n-1) for a gauntlet.
struct PlayerPair {
    int first, second;
};
std::vector<PlayerPair> planPairs(const LeaguePlan& plan);

// Start states every pair plays (or may play, for Sprt).
long long statesPerPair(const LeaguePlan& plan);

// The plan as it was at an earlier stage (the players it had then), or as it is for the last.
LeaguePlan stagePlan(const LeaguePlan& plan, size_t stage);

// Whether grown is plan with more players appended (everything else alike, no shards, no
// sequential test): the league plan extended to grown's players.
bool extendsLeague(const LeaguePlan& plan, const LeaguePlan& grown);

// Start states in a unit: 1024 for All, 32 for Sprt (the test is looked at after each unit),
// and for Sample a sixteenth of the games, at least 16 and at most 1024.
int unitStates(const LeaguePlan& plan);

// The units of the whole plan (all shards).
long long unitCount(const LeaguePlan& plan);

// One unit of work: a pair and a run of positions in the sequence of start states. Units
// are numbered chunk by chunk, every pair's chunk 0 first, so any prefix is spread evenly
// over the pairs (of an extended league, stage by stage: each stage's new pairs after the
// units of the stages before).
struct Unit {
    long long index = 0;
    int pair = 0;              // into planPairs
    long long firstState = 0;  // position in the sequence
    int states = 0;
};
Unit planUnit(const LeaguePlan& plan, long long index);

// The units of the plan's shard: [begin, end), shard K of N taking the Kth Nth of the units.
struct UnitRange {
    long long begin, end;
};
UnitRange shardUnits(const LeaguePlan& plan);

// The sequence of start states: statesPerPair values.
std::vector<std::uint32_t> startStates(const LeaguePlan& plan);

// The plan file's text, one "key value" line each; equal plans give equal texts. Doubles are
// written in the shortest text that reads back to the same value.
std::string formatPlan(const LeaguePlan& plan);

// Reads a plan file's text; false when it is no plan of this program or does not hold
// together (unknown players are left to the caller).
bool parsePlan(const std::string& text, LeaguePlan& plan);

// The same league, whatever the shard: what shards of one plan share.
bool sameLeague(const LeaguePlan& a, const LeaguePlan& b);

// The league's key: 16 hex digits of the FNV-1a checksum of its plan's text with the shard
// left out (seed, cards, players as resolved, pairs, start states), which every unit's log
// and result carry.
std::string leagueKey(const LeaguePlan& plan);

// The key a unit carries: its stage's league key (the league's key but in an extended one).
std::string unitLeagueKey(const LeaguePlan& plan, long long unit);

// The first line of a unit's log: "LEAGUE_UNIT <unit> <league key>".
std::string unitLogHeader(const LeaguePlan& plan, long long unit);

}  // namespace tarn
