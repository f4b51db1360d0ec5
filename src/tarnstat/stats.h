// tarnstat's statistics: point differences, intervals, distinct games, and the summary of
// each pair.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct RunInfo;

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

// A 64-bit hash of one game, its MOVES lines and its final score, taken as it is played, from
// both sides at once: sideA with A's card first in every move, sideB with B's first. Two
// games are one when their hashes are equal.
struct GameHash {
    std::uint64_t sideA = 0, sideB = 0;
    void addMove(int cardA, int cardB);
    // Adds the final score and gives the finished hashes; the next game starts afresh.
    void finish(int scoreA, int scoreB, std::uint64_t& hashA, std::uint64_t& hashB);
};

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

// The games of one pair of names at one card count over all runs and files, from the first
// name's side. Names are in lower case: tarn takes them without regard to case.
struct PairSummary {
    std::string first, second;
    int cards = 0;
    long long games = 0;      // every finished game
    GameSet seen;             // the distinct games, hashed from first's side
    Differences differences;  // of the distinct games: first's score minus second's
};

struct PairTable {
    std::vector<PairSummary> pairs;  // in the order they were first met
    std::map<std::tuple<std::string, std::string, int>, size_t> index;
};

// A name as the pairs show it: ASCII letters in lower case.
std::string canonicalName(const std::string& name);

// Adds a run's finished games to its pair (A-B and B-A folded together, names compared
// without regard to case), its distinct games to the pair's own.
void addRunToPairs(PairTable& table, const RunInfo& run, const std::vector<DistinctGame>& games);
