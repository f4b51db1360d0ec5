// tarnstat: reads game logs as streams, splits them into runs, prints per-run and per-pair
// statistics, and replays logged runs through the engine to check them (--verify).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- reading lines

// The longest line kept, in characters; the rest of a longer line is dropped.
constexpr int MaxLogLine = 499;

// Reads a log in blocks and hands out its lines. Several readers may share one FILE: each
// seeks to its own position before every block it reads.
struct LogReader {
    std::FILE* file = nullptr;
    long long limit = -1;        // bytes of the file to read, -1 for all of it
    long long filePosition = 0;  // offset of the byte after the buffered ones
    long lineNumber = 0;         // of the last line handed out, from 1
    bool failed = false;         // a read error happened
    size_t begin = 0, end = 0;   // the buffered bytes not yet handed out
    char buffer[1 << 16];
};

// Starts reading at a byte offset, the line there being line number firstLine.
void startReading(LogReader& reader, std::FILE* file, long long offset, long firstLine,
                  long long limit);

// One raw line: text without its newline (at most MaxLogLine characters kept).
struct RawLine {
    std::string text;
    bool tooLong = false;
    long long offset = 0;  // of its first byte
    long number = 0;
};

// Returns 1 with the next line (a last line without newline included), 0 at the end,
// -1 on a read error.
int readRawLine(LogReader& reader, RawLine& line);

// ---------------------------------------------------------------- keyed lines

enum class LogKey {
    None,
    StartTime,
    StartClock,
    StratA,
    StratB,
    Moves,
    FinalScore,
    EndTime,
    EndClock,
    Seed
};

// A line taken apart. key None means it is no line of the log; damage then says why.
struct LogLine {
    LogKey key = LogKey::None;
    std::string value;          // after the key and its blanks, trailing white space removed
    int first = 0, second = 0;  // the two numbers of MOVES and FINAL_SCORE; SEED's in first
    const char* damage = nullptr;
};

// Classifies a line: key, blanks, value, matched the way tarn reads its own log.
LogLine parseLogLine(const RawLine& raw);

// ---------------------------------------------------------------- runs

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

// One run, from its START_TIME line to the next one or the end of the file.
struct RunInfo {
    int number = 0;  // within its file, from 1
    long long startOffset = 0;
    long startLine = 0;
    std::string startTime, nameA, nameB;
    bool hasNameA = false, hasNameB = false;
    bool hasStartSeed = false;  // a SEED line stands before it in the file
    std::int32_t startSeed = 0;
    bool ended = false;  // END_TIME seen
    bool hasEndSeed = false;
    std::int32_t endSeed = 0;
    int cards = 0;              // MOVES lines of its first finished game, 0 before one
    int movesInGame = 0;        // of the game in progress
    long long unevenGames = 0;  // finished games whose MOVES count is not cards
    long long games = 0, winsA = 0, winsB = 0, ties = 0, sumA = 0, sumB = 0;
    Differences differences;  // A's score minus B's
};

// What a scanner found next.
enum class ScanEvent { Move, GameEnd, RunEnd, Damage, End, ReadError };

// Splits a log into runs and games while reading it.
struct LogScanner {
    LogReader reader;
    RawLine raw;
    LogLine line;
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
};

// Starts at a byte offset (0, or a run's START_TIME line) that is line firstLine.
void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit);

// Reads on to the next event. RunEnd hands out scanner.run (once per run, at the next
// START_TIME or at the end of the file); Damage gives a line to report and skip.
ScanEvent nextScanEvent(LogScanner& scanner);

// ---------------------------------------------------------------- statistics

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

// ---------------------------------------------------------------- replay

enum class ReplayOutcome { Exact, Differs, Unchecked };

struct ReplayResult {
    ReplayOutcome outcome;
    std::string text;  // "replays exactly", "differs at ...", or why it cannot be checked
};

// Replays a run read by a scanner of the same file: from its starting seed, with the
// logged names and card count, through the engine, comparing every move and final score.
ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run);

// ---------------------------------------------------------------- report

struct StatOptions {
    bool verbose = false;  // each game's final score
    bool verify = false;
};

// What the whole command has found so far.
struct StatTotals {
    PairTable pairs;
    int exact = 0, differing = 0, unchecked = 0;
    int status = 0;  // 0, 1 (a run differs), 2 (a log cannot be read)
};

// Reports one log (a seekable stream named name): damaged lines on err, the run table on
// out; adds to the totals. Returns false, with a message on err, on a read error.
bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err);

// The pair summary and the histograms of every pair with at least 20 games.
void printPairs(const PairTable& table, std::FILE* out);
void printHistogram(const PairSummary& pair, std::FILE* out);

// The program: returns its exit status.
int tarnstatMain(int argc, char** argv);
