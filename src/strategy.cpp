/*
 * Makes players by name. findStrategy offers the name to each factory in the registry, and a
 * NamedStrategyFactory answers with a new player when the whole name matches, ASCII case aside.
 */
#include "strategy.h"

#include <cstdio>

#include "base.h"
#include "plhuman.h"
#include "plmatch.h"
#include "plrandom.h"
#include "plthink.h"

static char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && lowerAscii(*a) == lowerAscii(*b); a++, b++) {
    }
    // Equal only if both strings ended together: "ab" against "abc" stops with a terminator facing
    // c and gives false.
    return lowerAscii(*a) == lowerAscii(*b);
}

Strategy* NamedStrategyFactory::create(const char* wanted) {
    check(newStrategy != nullptr, Check::CreatorSet);
    return equalsIgnoreCase(wanted, name.c_str()) ? newStrategy(wanted) : nullptr;
}

void NamedStrategyFactory::printHelp(std::FILE* out) {
    std::fputs(helpText.c_str(), out);
}

StrategyFactory* const strategyRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                             &thinkFactory};
const int strategyRegistrySize = sizeof strategyRegistry / sizeof strategyRegistry[0];

// Asks every factory even after a match, to detect an ambiguous name. The caller owns found, which
// is nullptr unless the result is Found.
Lookup findStrategy(const char* name, Strategy*& found) {
    found = nullptr;
    int accepted = 0;
    for (int i = 0; i < strategyRegistrySize; i++) {
        Strategy* made = strategyRegistry[i]->create(name);
        if (made == nullptr) continue;
        if (++accepted == 1)
            found = made;
        else
            delete made;
    }
    if (accepted > 1) {
        delete found;
        found = nullptr;
        return Lookup::Ambiguous;
    }
    return accepted == 1 ? Lookup::Found : Lookup::Unknown;
}

void printStrategyHelp(std::FILE* out) {
    for (int i = 0; i < strategyRegistrySize; i++) strategyRegistry[i]->printHelp(out);
}
