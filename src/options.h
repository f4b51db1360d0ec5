// The option scanner, the "%d"-style number reader and the program's one random source.
#pragma once

#include <cstdint>

// Process-wide verbosity flags, set only by the command line (-v, -vv).
extern bool verbose;
extern bool veryVerbose;

// The scanner's position in the argument list; keeps its value between calls.
extern int argn;

// Returns the next option word (first character '-' and a second one) at or after argn,
// taking it out of argv (argc decreases by one); returns nullptr when none is left.
char* nextOption(int& argc, char** argv);

// The white space of the C locale: blank, tab, newline, vertical tab, form feed, return.
bool isSpace(char c);

// Reads a decimal int the way a "%d" conversion does: leading white space, an optional
// sign, digits; the rest is ignored. Values beyond the int range saturate. Returns false
// when the text does not begin with a number.
bool readDecimal(const char* text, int& value);

// The shared random source: one unsigned 32-bit state, draws in [0, 134455/134456].
double uniformRandom();
// The state that follows `state` in the random source, as uniformRandom steps it: below
// 134456 whatever `state` is. uniformRandom() is randomSeed = randomStateAfter(randomSeed),
// returning randomSeed / 134456.0; a caller that draws many numbers in a row may step a copy
// of the state and store it back with setRandomSeed.
inline std::uint32_t randomStateAfter(std::uint32_t state) {
    return (state * 8121u + 28411u) % 134456u;
}
void setRandomSeed(std::uint32_t seed);
std::uint32_t getRandomSeed();
