// The ground floor every module may use: the banner, the card limit, the process-wide
// verbosity flags, checked allocation and the internal checks.
#pragma once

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

// Sums of stakes and scores wrap instead of overflowing, whatever deal an engine's caller
// loads (typed-in deals are bounded, see PresetLimit, and never reach the wrap).
inline int addWrapping(int x, int y) {
    return (int)((unsigned)x + (unsigned)y);
}
