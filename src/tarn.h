// Match control: the entry point, the match loop, the game engine and the game log,
// with the helpers every module shares (banner, checked allocation, internal checks, ticks).
#pragma once

#include <cstdint>
#include <string>

class Strategy;

// The largest card count, and the size of every hand and deck array.
constexpr int Suitsize = 13;

// The constant banner, the first line on standard error and shown on the board.
const char* versionBanner();

// Allocation of work arrays: on exhausted memory writes "Couldn't get %ld bytes!" and
// exits with status 2, so callers never see a null pointer.
void* checkedAlloc(long bytes);
int* allocInts(int count);
double* allocDoubles(int count);
void freeArray(void* p);

// Internal check: on failure writes the assertion report with the given condition text,
// source path and line, then ends the program abnormally.
[[noreturn]] void assertionFailed(const char* text, const char* path, int line);
inline void check(bool ok, const char* text, const char* path, int line) {
    if (!ok) assertionFailed(text, path, line);
}

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Stakes typed into a preset deal are not range-checked, so sums of stakes and scores wrap
// instead of overflowing.
inline int addWrapping(int x, int y) { return (int)((unsigned)x + (unsigned)y); }

// Hundredths of a second of wall-clock time since the program started.
std::uint32_t ticks();

// The program: returns 0 after a complete match; every other ending exits at once.
int tarnMain(int argc, char** argv);

// Resolves a name through the registry; nullptr if no factory accepts it. Ends the
// program (status 2) when two factories accept it.
Strategy* findStrategy(const char* name);

// Run settings, fixed before the first game.
struct RunSettings {
    int size = Suitsize;           // cards per hand
    std::string logName = "tarn.log";  // empty: built from the two players' names
    bool limitedByCount = false;
    int gameLimit = 1;
    bool limitedByTime = false;
    std::uint32_t timeBudget = 0;  // ticks
};

// Applies one option word to the settings (and the process-wide flags). Returns 0, or the
// exit status with the message to report.
int applyOption(RunSettings& settings, const char* word, std::string& message);

// The deal is typed in at the first game and reused (-cp).
extern bool presetDeal;

// Fills the preset deal as if it had been typed in (size values each), so no prompt follows.
void loadPresetDeal(int size, const int* first, const int* other, const int* deck);

// Plays one game; true only if both players asked for another one.
bool playGame(int size, Strategy* a, Strategy* b);

// Prompts on standard error and reads size integers from one line of standard input,
// asking again until one line supplies them all. Returns false at end of input.
bool readPreset(int size, const char* prompt, int* values);

// Reads size integers from the blank-, tab- or comma-separated tokens of one preset line
// (changing the line). Returns 0, or the number of the first item missing or unreadable.
int parsePresetLine(int size, char* line, int* values);

// Ends a match whose input has run out: reports it, completes the log block, exits 1.
[[noreturn]] void abandonMatch();

// The game log.
bool openLog(const char* fileName);
int readLogValue(const char* key, char* buffer, int capacity);
void writeLogLine(const char* key, const char* value);
// When set, sees every line the match writes, whether or not a log is open (for replay).
extern void (*logLineObserver)(const char* key, const char* value);
bool closeLog();
// Reads the open log's SEED lines; the last one's value replaces seed. False when a SEED
// value is too long or does not begin with an integer.
bool readLogSeed(std::uint32_t& seed);  // false when any write since the read-back failed
