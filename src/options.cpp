/*
 * Takes option words out of the command line, reads decimal integers and steps the random
 * generator. The scan position and the random state are process-wide, so each call carries on from
 * the one before.
 */
#include "options.h"

#include <climits>

bool verbose = false;
bool veryVerbose = false;
int argn = 0;

static std::uint32_t randomSeed = 0;

char* nextOption(int& argc, char** argv) {
    for (int i = argn; i < argc; i++) {
        char* word = argv[i];
        if (word[0] == '-' && word[1] != '\0') {
            for (int k = i; k + 1 < argc; k++) argv[k] = argv[k + 1];
            argc--;
            // The shift has put the next unread word at index i, so the scan resumes there and not
            // at i + 1.
            argn = i;
            return word;
        }
    }
    argn = argc;
    return nullptr;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool readDecimal(const char* text, int& value) {
    const char* p = text;
    while (isSpace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long magnitude = 0;  // saturates just beyond the int range
    for (; *p >= '0' && *p <= '9'; p++) {
        // Stops growing once past the clamping limit, so a long digit string cannot overflow;
        // 2147483648 itself stays exact, as "-2147483648" needs.
        if (magnitude <= (long long)INT_MAX + 1) magnitude = magnitude * 10 + (*p - '0');
    }
    long long v = negative ? -magnitude : magnitude;
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
    return true;
}

double uniformRandom() {
    randomSeed = randomStateAfter(randomSeed);
    return randomSeed / 134456.0;
}

void setRandomSeed(std::uint32_t seed) { randomSeed = seed; }

std::uint32_t getRandomSeed() { return randomSeed; }
