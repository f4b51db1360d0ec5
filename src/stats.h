// tarnstat's statistics: point differences, intervals, and the summary of each pair.
#pragma once

#include <map>
#include <string>
#include <utility>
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
// Adds the other's counts, negated when flip is set (the other side's view).
void mergeDifferences(Differences& into, const Differences& other, bool flip);

struct Interval {
    double low, high;
};

// 95% Wilson score interval of a rate of wins out of games (ties given as half wins).
Interval wilsonInterval(double wins, long long games);

// Mean of the differences and its 95% normal interval (mean +- 1.96 s / sqrt(n)); the
// interval is only meaningful for two games or more.
double meanDifference(const Differences& d);
Interval meanInterval(const Differences& d);

// The games of one pair of names over all runs and files, from the first name's side.
struct PairSummary {
    std::string first, second;
    long long games = 0, wins = 0, ties = 0, losses = 0;
    Differences differences;  // first's score minus second's
};

struct PairTable {
    std::vector<PairSummary> pairs;  // in the order they were first met
    std::map<std::pair<std::string, std::string>, size_t> index;
};

// Adds a run's finished games to its pair (A-B and B-A folded together).
void addRunToPairs(PairTable& table, const RunInfo& run);
