/*
 * Gives out a player only for the factory's own name: the whole name is compared first, and the
 * creator runs only on a match.
 */
#include "game/strategy.h"

#include <cstdio>

#include "base/base.h"

namespace tarn {

// A named factory has a creator function; the report's texts are fixed.
constexpr CheckSite CreatorSet = {"newStrategy != 0", "strategy", 67};

static char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && lowerAscii(*a) == lowerAscii(*b); a++, b++) {
    }
    // Both must end together: "ab" against "abc" stops at NUL against 'c', so they differ.
    return lowerAscii(*a) == lowerAscii(*b);
}

std::unique_ptr<Strategy> NamedStrategyFactory::create(const char* wanted) {
    check(newStrategy != nullptr, CreatorSet);
    return equalsIgnoreCase(wanted, name.c_str()) ? newStrategy(wanted) : nullptr;
}

void NamedStrategyFactory::printHelp(std::FILE* out) {
    std::fputs(helpText.c_str(), out);
}

}  // namespace tarn
