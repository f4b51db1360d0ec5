// tarnstat's view of a log's runs: the log's runs and games (game/logruns.h) with the
// distinct games of each counted and judged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/logruns.h"
#include "game/random.h"
#include "tarnstat/stats.h"

namespace tarn {

// Whether a run falls into a cycle of games: Unknown when that cannot be told.
enum class Repeats { Unknown, No, Yes };

// One run as tarnstat reports it: what the log holds, and what tarnstat makes of it.
struct RunInfo : LoggedRun {
    long long distinct = 0;        // distinct start states (or move sequences), see runGames
    long long distinctMoves = 0;   // distinct move sequences, when the scanner counts them
    bool computerPlayers = false;  // both names are computer players of this tarn (the report's)
    // Yes: from game repeatFrom on, the run plays the period games before it over and over.
    Repeats repeats = Repeats::Unknown;
    long long repeatFrom = 0, period = 0;
};

// The finished games of a run whose hashes a scanner keeps in order: enough to reach the
// first repeated start state, which comes by game RandomStates + 2 at the latest.
constexpr size_t MaxLoggedGames = RandomStates + 2;

// The log's runs and games, with each run's games hashed as they come.
struct LogScanner {
    RunScanner log;
    RunInfo run;  // the run last handed out (by a RunEnd)
    // With countDistinct, the run's games are hashed: its distinct ones (in the order first
    // played) and the hashes of its first MaxLoggedGames games, each from A's side.
    bool countDistinct = false;
    bool runHandedOut = false;  // the counts below are the last run's, to be cleared
    GameSet seen;
    std::vector<DistinctGame> distinctGames;
    std::vector<std::uint64_t> gameHashes;
    std::vector<long long> gameDifferences;  // A's score minus B's, beside gameHashes
};

// Starts at a byte offset (0, or a run's START_TIME line) that is line firstLine.
void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit);

// Reads on to the next event, as the log's scanner does (game/logruns.h); a RunEnd hands out
// scanner.run with its distinct games counted.
ScanEvent nextScanEvent(LogScanner& scanner);

// What the scanner's run, just handed out and judged for repeats, adds to its pair; sets its
// distinct count. A game of two computer players is fixed by its start state: a run of one
// game from a logged state (every game of a league's logs) is known by that state; the games
// of a longer run are told apart by their moves and score and, where the run played equal
// games from different states, by which of them they are; games from the point the run
// repeats its cycle on count no more. Where a game is not fixed by its state (a person's, an
// unknown player's, an unknown seed), the run's distinct move sequences count.
RunGames runGames(LogScanner& scanner);

}  // namespace tarn
