// The ground floor every module may use: the banner, the card limit, checked allocation,
// internal checks, formatting, white space, ticks, the process-wide verbosity flags, the
// standard streams and the signals that end a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest card count, and the size of every hand and deck array.
constexpr int Suitsize = 13;

// The constant banner, the first line on standard error and shown on the board.
const char* versionBanner();

// Process-wide state. The program keeps these verbosity flags, set only by the command line
// (-v sets verbose, -vv both), the state of the one random source (random.h), and the
// signal that asked the match to end (below). Everything else lives in objects its owner
// passes.
extern bool verbose;
extern bool veryVerbose;

// Allocation of work arrays: on exhausted memory writes "Couldn't get %ld bytes!" and
// exits with status 2, so callers never see a null pointer. The global operator new and
// delete of the program go through it as well.
void* checkedAlloc(long bytes);
int* allocInts(int count);
double* allocDoubles(int count);
void freeArray(void* p);

// The internal checks. Their reports ("Assertion failed: TEXT, file UNIT, line N") are fixed
// texts of the program's output: the condition text, unit name and line number of each are
// given once, in the table in base.cpp, and do not follow this source's paths or lines.
enum class Check {
    SizeInRange,     // a game's card count is 1..Suitsize
    SizeAboveOne,    // a payoff matrix has two cards or more
    KnownEstimate,   // a payoff-matrix variant names a known leaf estimate
    SkipBelowSize,   // copyWithout skips an element that exists
    ShapeNotEmpty,   // a matrix game has a row and a column
    BoundsOrdered,   // fictitious play's upper bound is not below its lower one
    ResponseFinite,  // a best pure response has a finite payoff
    CreatorSet,      // a named factory has a creator function
};

// On failure writes the check's report to standard error and ends the program abnormally.
[[noreturn]] void checkFailed(Check which);
inline void check(bool ok, Check which) {
    if (!ok) checkFailed(which);
}

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The white space of the C locale: blank, tab, newline, vertical tab, form feed, return.
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Sums of stakes and scores wrap instead of overflowing, whatever deal an engine's caller
// loads (typed-in deals are bounded, see PresetLimit, and never reach the wrap).
inline int addWrapping(int x, int y) {
    return (int)((unsigned)x + (unsigned)y);
}

// Hundredths of a second of wall-clock time since the program started.
std::uint32_t ticks();

// Writes all size bytes of data to fd, again after an interruption or a short write; returns
// 0, or the errno value of the write that failed (EIO for one that wrote nothing).
int writeAll(int fd, const char* data, std::size_t size);

// Reopens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so that no file
// the program opens takes a standard stream's place. False when /dev/null cannot be opened.
bool reopenClosedStandardStreams();

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE (those not ignored when the program
// started) are noted instead of ending the process, and a read they interrupt returns;
// standard input then reads as its end. SIGXFSZ is ignored, so a write beyond the file-size
// limit fails as a write.
void watchStopSignals();

// The first signal noted since watchStopSignals, 0 while there is none: the match ends at
// its next safe point.
int stopSignal();

// Reads one character of standard input; a read cut short by a signal is tried again unless
// the signal ends the match, which reads as the end of input (EOF).
int readInputChar();
