// The log's format: its keys, the limits of its lines, the rule of a SEED line and a line
// taken apart into its key and values. Reading lines is logreader's; writing them logwriter's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

// The keys of the log's lines, in the order a run writes them.
enum class LogKey {
    None,
    StartTime,
    StartClock,
    StratA,
    StratB,
    Moves,
    Forfeit,
    FinalScore,
    EndTime,
    EndClock,
    Seed
};

// The key's text as it stands in the log ("START_TIME", ...); "?" for None.
const char* logKeyText(LogKey key);

// The longest line the readers keep, in characters; the rest of a longer line is dropped.
constexpr int MaxLogLine = 499;
// The room for a SEED value and its terminator: a value of 30 characters or more is refused.
constexpr int SeedCapacity = 30;

// One raw line of a log: its first MaxLogLine characters (without the newline), in the
// reader's buffer or, when the line crossed a block, in spill. Valid until the next read.
struct RawLine {
    const char* text = nullptr;
    size_t length = 0;
    bool tooLong = false;  // more than MaxLogLine characters stood before the newline
    bool cut = false;      // no newline ended it: the last line of a file cut short
    long long offset = 0;  // of its first byte
    long number = 0;
    std::string spill;
};

// How tarn reads a line for its seed: the text ends at a NUL byte; after leading white space
// the key SEED must be followed by white space or the end; the value after the blanks that
// follow keeps its trailing white space and must fit in SeedCapacity with its terminator and
// begin with a "%d"-style integer.
enum class SeedLine { NotSeed, Bad, Good };
SeedLine readSeedLine(const char* text, size_t length, std::int32_t& seed);

// A line taken apart in place. key None means it is no line of the log; damage then says
// why. The value is a view into the raw line's text (valid until the next read).
struct LogFields {
    LogKey key = LogKey::None;
    const char* value = nullptr;
    size_t valueLength = 0;
    int first = 0, second = 0;  // the two numbers of MOVES and FINAL_SCORE; SEED's in first;
                                // FORFEIT's side (0 for A, 1 for B) and kind (a Forfeit)
    const char* damage = nullptr;
};

// Classifies a line: its key (after leading white space, followed by white space or the
// end), and its value after the key and its blanks, trailing white space removed. SEED lines
// as tarn's read-back sees them (readSeedLine); MOVES and FINAL_SCORE hold exactly two
// decimal ints between white space; FORFEIT a side (A or B) and a forfeit's kind (a league's
// game lost by forfeit, game/forfeit.h); a player line holds a name. The reader of tarnstat.
LogFields parseLogFields(const RawLine& raw);

}  // namespace tarn
