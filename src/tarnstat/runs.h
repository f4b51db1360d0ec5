// tarnstat's view of a log: its runs (from one START_TIME line to the next) and their games,
// read through the log's own reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/logreader.h"
#include "game/random.h"
#include "tarnstat/stats.h"

namespace tarn {

// Whether a run falls into a cycle of games: Unknown when that cannot be told.
enum class Repeats { Unknown, No, Yes };

// One run, from its START_TIME line to the next one or the end of the file.
struct RunInfo {
    int number = 0;  // within its file, from 1
    long long startOffset = 0;
    long long endOffset = 0;  // of the byte after its last line (the next run's START_TIME)
    long startLine = 0;
    std::string startTime, nameA, nameB;
    bool hasNameA = false, hasNameB = false;
    bool hasStartSeed = false;  // a SEED line stands before it in the file
    std::int32_t startSeed = 0;
    bool ended = false;       // END_TIME seen
    bool hasEndSeed = false;  // its own SEED line, the first one after its START_TIME
    std::int32_t endSeed = 0;
    int cards = 0;              // MOVES lines of its first finished game, 0 before one
    int movesInGame = 0;        // of the game in progress
    long long unevenGames = 0;  // finished games whose MOVES count is not cards
    long long games = 0, winsA = 0, winsB = 0, ties = 0, sumA = 0, sumB = 0;
    long long distinct = 0;        // distinct start states (or move sequences), see runGames
    long long distinctMoves = 0;   // distinct move sequences, when the scanner counts them
    bool computerPlayers = false;  // both names are computer players of this tarn (the report's)
    // Yes: from game repeatFrom on, the run plays the period games before it over and over.
    Repeats repeats = Repeats::Unknown;
    long long repeatFrom = 0, period = 0;
};

// What a scanner found next.
enum class ScanEvent { Move, GameEnd, RunEnd, Damage, End, ReadError };

// The finished games of a run whose hashes a scanner keeps in order: enough to reach the
// first repeated start state, which comes by game RandomStates + 2 at the latest.
constexpr size_t MaxLoggedGames = RandomStates + 2;

// Splits a log into runs and games while reading it.
struct LogScanner {
    LogReader reader;
    RawLine raw;
    LogFields line;
    bool held = false;   // raw holds a START_TIME line still to be taken up
    bool inRun = false;  // a run has started and not yet been handed out
    RunInfo run;
    int runCount = 0;
    bool hasSeed = false;  // the last SEED line so far
    std::int32_t lastSeed = 0;
    int moveA = 0, moveB = 0;    // of a Move
    int scoreA = 0, scoreB = 0;  // of a GameEnd
    long damageLine = 0;         // of a Damage
    std::string damage;
    // With countDistinct, the run's games are hashed: its distinct ones (in the order first
    // played) and the hashes of its first MaxLoggedGames games, each from A's side.
    bool countDistinct = false;
    GameHash hash;
    GameSet seen;
    std::vector<DistinctGame> distinctGames;
    std::vector<std::uint64_t> gameHashes;
    std::vector<long long> gameDifferences;  // A's score minus B's, beside gameHashes
    // A league unit's log: its first line is "LEAGUE_UNIT <unit> <key>".
    bool leagueLog = false;
    long long leagueUnit = 0;
    std::string leagueKey;
};

// The line that heads a league unit's log, "LEAGUE_UNIT <unit> <key>" (the key 16 lower-case
// hex digits); false for any other line.
bool readLeagueUnitLine(const char* text, size_t length, long long& unit, std::string& key);

// Starts at a byte offset (0, or a run's START_TIME line) that is line firstLine.
void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit);

// Reads on to the next event. RunEnd hands out scanner.run (once per run, at the next
// START_TIME or at the end of the file); Damage gives a line to report and skip.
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
