// tarnstat's statistics: point differences, intervals, distinct games, and the summary of
// each pair.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/gamehash.h"

namespace tarn {

// The largest point difference of a normal deal (1 + 2 + ... + 13).
constexpr int MaxNormalDifference = 91;

// Point differences of finished games, one side's score minus the other's.
struct Differences {
    long long count = 0;
    double sum = 0, sumSquares = 0;
    long long exact[2 * MaxNormalDifference + 1] = {};  // counts of -91..91
    long long below = 0, above = 0;                     // counts beyond that range
};

void addDifference(Differences& d, long long difference);

// The games of some differences that the first side won, tied and lost.
struct Outcomes {
    long long wins = 0, ties = 0, losses = 0;
};
Outcomes outcomesOf(const Differences& d);

struct Interval {
    double low, high;
};

// 95% Wilson score interval of a rate of wins out of games (ties given as half wins).
Interval wilsonInterval(double wins, long long games);

// Mean of the differences and its 95% normal interval (mean +- 1.96 s / sqrt(n)); the
// interval is only meaningful for two games or more.
double meanDifference(const Differences& d);
Interval meanInterval(const Differences& d);

// ---------------------------------------------------------------- distinct games

// A set of game hashes (open addressing, 0 standing for an empty place).
struct GameSet {
    std::vector<std::uint64_t> places;
    size_t size = 0;
    bool zeroHeld = false;  // the hash 0, which has no place of its own
};

// Adds a hash; true when it was not in the set yet.
bool insertGame(GameSet& set, std::uint64_t hash);
void clearGames(GameSet& set);

// A distinct game of a run: its hash from either side, and A's score minus B's.
struct DistinctGame {
    std::uint64_t hashA, hashB;
    long long difference;
};

// ---------------------------------------------------------------- pairs

// A game as its pair counts it: its key, from A's side (the start state, or the moves and
// the score), and A's score minus B's.
struct CountedGame {
    std::uint64_t key;
    long long difference;
};

// What a run adds to its pair: its names and card count, its finished games, the games that
// count once each (distinct start states), and its distinct move sequences.
struct RunGames {
    std::string nameA, nameB;
    int cards = 0;
    long long games = 0;
    std::vector<CountedGame> counted;
    std::vector<DistinctGame> moves;
};

// The key of a game known by its start state: another key space than the moves' hashes.
std::uint64_t startStateKey(std::uint32_t state);

// The key of the n-th (from 0) of equal games of a run that came from different start
// states: the moves' hash itself for the first.
std::uint64_t occurrenceKey(std::uint64_t hash, long long n);

// The games of one pair of names at one card count over all runs and files, from the first
// name's side, each seat apart: a game of the first name as B is another game than one of
// it as A.
struct PairSummary {
    std::string first, second;
    int cards = 0;
    long long games = 0;      // every finished game
    GameSet seen;             // the games counted once, keyed from the seat of first
    GameSet movesSeen;        // the distinct move sequences, likewise
    Differences differences;  // of the games counted once: first's score minus second's
};

struct PairTable {
    std::vector<PairSummary> pairs;  // in the order they were first met
    std::map<std::tuple<std::string, std::string, int>, size_t> index;
};

// Adds a run's finished games to its pair (A-B and B-A runs in one pair, names compared as
// canonicalName gives them), its counted games and move sequences to the pair's own.
void addRunToPairs(PairTable& table, const RunGames& run);

}  // namespace tarn
