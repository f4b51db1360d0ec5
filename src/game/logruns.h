// A log read as runs and games: every program that looks back at a log (tarnstat's report and
// replay, tarnsolve's review) reads it through this one scanner, which splits it into runs
// (from one START_TIME line to the next) and their games, and reports damaged lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/forfeit.h"
#include "game/gamehash.h"
#include "game/logformat.h"
#include "game/logreader.h"

namespace tarn {

// One run, from its START_TIME line to the next one or the end of the file.
struct LoggedRun {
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
    long long forfeits = 0;     // finished games lost by forfeit
    long long games = 0, winsA = 0, winsB = 0, ties = 0, sumA = 0, sumB = 0;
};

// What a scanner found next.
enum class ScanEvent { Move, GameEnd, RunEnd, Damage, End, ReadError };

// Splits a log into runs and games while reading it.
struct RunScanner {
    LogReader reader;
    RawLine raw;
    LogFields line;
    bool held = false;   // raw holds a START_TIME line still to be taken up
    bool inRun = false;  // a run has started and not yet been handed out
    LoggedRun run;
    int runCount = 0;
    bool hasSeed = false;  // the last SEED line so far
    std::int32_t lastSeed = 0;
    int moveA = 0, moveB = 0;    // of a Move
    int scoreA = 0, scoreB = 0;  // of a GameEnd
    // Of a GameEnd: the side that forfeited the game (0 A, 1 B; -1 for none) and how. A
    // forfeited game's card count is that of its forfeit score (0 against every stake).
    int forfeitSide = -1;
    Forfeit forfeitKind = Forfeit::None;
    int pendingSide = -1;  // of a FORFEIT line in the game in progress
    Forfeit pendingKind = Forfeit::None;
    long damageLine = 0;  // of a Damage
    std::string damage;
    // A league unit's log: its first line is "LEAGUE_UNIT <unit> <key>".
    bool leagueLog = false;
    long long leagueUnit = 0;
    std::string leagueKey;
    // Set by the caller: without moveEvents a MOVES line makes no Move event (a reader that
    // looks at whole games only); with hashGames every game is hashed as it is read, its moves
    // and final score, and a GameEnd gives the hashes from both sides.
    bool moveEvents = true;
    bool hashGames = false;
    GameHash hash;                       // of the game in progress
    std::uint64_t hashA = 0, hashB = 0;  // of a GameEnd, with hashGames
};

// The line that heads a league unit's log, "LEAGUE_UNIT <unit> <key>" (the key 16 lower-case
// hex digits); false for any other line.
bool readLeagueUnitLine(const char* text, size_t length, long long& unit, std::string& key);

// Starts at a byte offset (0, or a run's START_TIME line) that is line firstLine, reading
// limit bytes of the file in all (-1: to its end).
void startScanning(RunScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit);

// Reads on to the next event: a Move (moveA, moveB), a GameEnd (scoreA, scoreB), a RunEnd that
// hands out scanner.run (once per run, at the next START_TIME or at the end of the file), a
// Damage (a line to report and skip: damageLine, damage), the End of the file or a ReadError.
ScanEvent nextScanEvent(RunScanner& scanner);

}  // namespace tarn
