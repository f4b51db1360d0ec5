#include "strategy.h"

#include <cstdio>

#include "plhuman.h"
#include "plmatch.h"
#include "plrandom.h"
#include "plthink.h"
#include "tarn.h"

static char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && lowerAscii(*a) == lowerAscii(*b); a++, b++) {
    }
    return lowerAscii(*a) == lowerAscii(*b);
}

Strategy* NamedStrategyFactory::create(const char* wanted) {
    check(newStrategy != nullptr, "newStrategy != 0", "strategy", 67);
    return equalsIgnoreCase(wanted, name.c_str()) ? newStrategy(wanted) : nullptr;
}

void NamedStrategyFactory::printHelp() { std::fputs(helpText.c_str(), stderr); }

StrategyFactory* const strategyRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                             &thinkFactory};
const int strategyRegistrySize = sizeof strategyRegistry / sizeof strategyRegistry[0];
