#include "registry.h"

#include "exactplayer.h"
#include "humanplayer.h"
#include "matchplayer.h"
#include "randomplayer.h"
#include "thinkplayer.h"

StrategyFactory* const strategyRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                             &thinkFactory};
const int strategyRegistrySize = sizeof strategyRegistry / sizeof strategyRegistry[0];

StrategyFactory* const leagueRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                           &thinkFactory,  &exactFactory, &exactWinFactory};
const int leagueRegistrySize = sizeof leagueRegistry / sizeof leagueRegistry[0];

// The lookup of findStrategy over any registry.
static Lookup findIn(StrategyFactory* const* registry, int size, const char* name,
                     Strategy*& found) {
    found = nullptr;
    int accepted = 0;
    for (int i = 0; i < size; i++) {
        Strategy* made = registry[i]->create(name);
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

Lookup findStrategy(const char* name, Strategy*& found) {
    return findIn(strategyRegistry, strategyRegistrySize, name, found);
}

Lookup findLeagueStrategy(const char* name, Strategy*& found) {
    return findIn(leagueRegistry, leagueRegistrySize, name, found);
}

void printStrategyHelp(std::FILE* out) {
    for (int i = 0; i < strategyRegistrySize; i++) strategyRegistry[i]->printHelp(out);
}

void printLeagueStrategyHelp(std::FILE* out) {
    for (int i = 0; i < leagueRegistrySize; i++) leagueRegistry[i]->printHelp(out);
}
