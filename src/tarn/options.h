// The command line: the option scanner, the "%d"-style number reader, the run settings and
// what each option word does to them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/base.h"

namespace tarn {

// Run settings, fixed before the first game.
struct RunSettings {
    int size = Suitsize;               // cards per hand
    bool presetDeal = false;           // -cp: the deal is typed in at the first game
    std::string logName = "tarn.log";  // empty: built from the two players' names
    bool limitedByCount = false;
    int gameLimit = 1;
    bool limitedByTime = false;
    std::uint32_t timeBudget = 0;  // ticks
};

// The option scanner's position in the argument list; keeps its value between calls.
struct OptionScanner {
    int argn = 0;
};

// Returns the next option word (first character '-' and a second one) at or after the
// scanner's position, taking it out of argv (argc decreases by one); nullptr when none is
// left, with the position at argc.
char* nextOption(OptionScanner& scanner, int& argc, char** argv);

// Applies one option word to the settings (and to the process-wide verbosity flags).
// Returns 0, or the exit status with the message to report.
int applyOption(RunSettings& settings, const char* word, std::string& message);

// The two whole words besides the option letters: --help and --version.
enum class InfoWord { None, Help, Version };
InfoWord infoWord(const char* word);

// The usage line and a line on every option, for --help.
void printUsage(std::FILE* out);

}  // namespace tarn
