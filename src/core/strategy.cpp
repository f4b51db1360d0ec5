/*
 * Finds a player by name and calls the stored creator only when the name matches.
 */
#include "strategy.h"

#include <cstdio>

#include "base.h"

static char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && lowerAscii(*a) == lowerAscii(*b); a++, b++) {
    }
    // The loop also stops where a ends, so "ab" against "abc" compares 0 with 'c' and fails.
    return lowerAscii(*a) == lowerAscii(*b);
}

Strategy* NamedStrategyFactory::create(const char* wanted) {
    check(newStrategy != nullptr, Check::CreatorSet);
    return equalsIgnoreCase(wanted, name.c_str()) ? newStrategy(wanted) : nullptr;
}

void NamedStrategyFactory::printHelp(std::FILE* out) {
    std::fputs(helpText.c_str(), out);
}
