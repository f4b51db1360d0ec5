/*
 * Turns the option words of the command line into run settings. nextOption takes the option words
 * out of argv one by one, so that the other words remain in their order, and applyOption changes
 * the settings for one such word or gives back a message and status 1. A later word overrides an
 * earlier one for the same setting. infoWord recognizes the two long words, which applyOption
 * would reject as unknown.
 */
#include "tarn/options.h"

#include <cstring>

#include "base/text.h"

namespace tarn {

// From tarn -n5 t000 -v, the first call returns -n5 and leaves tarn t000 -v with argc 3; the
// second returns -v and leaves argc 2. Slots from the new argc on keep old pointers, so callers
// must go by argc.
char* nextOption(OptionScanner& scanner, int& argc, char** argv) {
    for (int i = scanner.argn; i < argc; i++) {
        char* word = argv[i];
        // A lone "-" stays in argv as an ordinary word.
        if (word[0] == '-' && word[1] != '\0') {
            for (int k = i; k + 1 < argc; k++) argv[k] = argv[k + 1];
            argc--;
            // The following word has moved into slot i, so the next scan must start there and not
            // at i + 1.
            scanner.argn = i;
            return word;
        }
    }
    scanner.argn = argc;
    return nullptr;
}

// -cN and -cpN: the card count, and with p the preset deal.
static int applyCount(RunSettings& settings, const char* word, std::string& message) {
    const char* value = word + 2;
    if (*value == 'p' || *value == 'P') {
        settings.presetDeal = true;
        value++;
    }
    int count;
    if (!readDecimal(value, count)) {
        message = format("Can't read the count >>%s<<\n", word);
        return 1;
    }
    if (count < 1 || count > Suitsize) {
        message = format("%s is not reasonable\n", word);
        return 1;
    }
    settings.size = count;
    return 0;
}

// -tS: a time budget of S seconds, counted in ticks.
static int applyTime(RunSettings& settings, const char* word, std::string& message) {
    int seconds;
    if (!readDecimal(word + 2, seconds)) {
        message = format("Can't read the time >>%s<<\n", word);
        return 1;
    }
    // The largest budget gives 4294967200 ticks, which still fits 32 bits; one second more would
    // wrap around to 4 ticks.
    if (seconds < 0 || seconds > 42949672) {
        message = format("Time %s too big to express in ticks\n", word);
        return 1;
    }
    settings.timeBudget = (std::uint32_t)seconds * 100u;
    settings.limitedByTime = true;
    return 0;
}

// The word needs a character after its '-', as nextOption ensures, because the value is read from
// the third character on. Letters count in either case.
int applyOption(RunSettings& settings, const char* word, std::string& message) {
    char letter = word[1] >= 'A' && word[1] <= 'Z' ? char(word[1] - 'A' + 'a') : word[1];
    const char* value = word + 2;
    switch (letter) {
        case 'c':
            return applyCount(settings, word, message);
        case 'l':
            settings.logName = value;
            return 0;
        case 'n':
            // Zero and negative limits are accepted here; the match loop compares after a game, so
            // one game is still played.
            if (!readDecimal(value, settings.gameLimit)) {
                message = format("Can't read the count >>%s<<\n", word);
                return 1;
            }
            settings.limitedByCount = true;
            return 0;
        case 't':
            return applyTime(settings, word, message);
        case 'v':
            if (*value == '\0') {
                verbose = true;
                return 0;
            }
            if (*value == 'v' || *value == 'V') {
                verbose = veryVerbose = true;
                return 0;
            }
            message = format("Unknown verbosity level %s\n", word);
            return 1;
        default:
            message = format("Unknown option %s\n", word);
            return 1;
    }
}

InfoWord infoWord(const char* word) {
    // The whole word must match, in lower case.
    if (std::strcmp(word, "--help") == 0) return InfoWord::Help;
    if (std::strcmp(word, "--version") == 0) return InfoWord::Version;
    return InfoWord::None;
}

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: tarn [options] [PLAYER_A [PLAYER_B]]\n"
        "Plays PLAYER_A (default t000) against PLAYER_B (default human) and logs every game.\n"
        "Options stand anywhere on the line, each value in the same word as its letter:\n"
        "  -cN        N cards in each hand, 1 to 13 (default 13)\n"
        "  -cpN       as -cN, with both hands and the stake deck typed in at the first game\n"
        "  -lNAME     the log file (default tarn.log); -l alone: A_B, or A_B_N with -cN\n"
        "  -nN        play N games (default: as long as a person wants, else one)\n"
        "  -tS        play games until S seconds have passed (checked between games)\n"
        "  -v         print the payoff-matrix players' mixed strategies every turn\n"
        "  -vv        print every matrix they solve, too\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n",
        out);
}

}  // namespace tarn
