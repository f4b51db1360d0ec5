// The ground floor every module may use: the banner, the card limit, the process-wide
// verbosity flags, checked allocation and the internal checks.
#pragma once

namespace tarn {

// The largest card count, and the size of every hand and deck array.
constexpr int Suitsize = 13;

// The constant banner, the first line on standard error and shown on the board.
const char* versionBanner();

// The exit status of tarnstat, tarnleague and tarnsolve on a command line they refuse (tarn's
// own is 1).
constexpr int UsageStatus = 2;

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
// texts of the program's output: each check names its own condition text, unit name and line
// number beside the code it guards, and they do not follow this source's paths or lines.
struct CheckSite {
    const char* condition;
    const char* unit;
    int line;
};

// On failure writes the check's report to standard error and ends the program abnormally.
[[noreturn]] void checkFailed(const CheckSite& site);
inline void check(bool ok, const CheckSite& site) {
    if (!ok) checkFailed(site);
}

// Sums of stakes and scores wrap instead of overflowing, whatever deal an engine's caller
// loads (typed-in deals are bounded, see PresetLimit, and never reach the wrap).
inline int addWrapping(int x, int y) {
    return (int)((unsigned)x + (unsigned)y);
}

}  // namespace tarn
