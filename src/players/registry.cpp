#include "registry.h"

#include "humanplayer.h"
#include "matchplayer.h"
#include "randomplayer.h"
#include "thinkplayer.h"

StrategyFactory* const strategyRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                             &thinkFactory};
const int strategyRegistrySize = sizeof strategyRegistry / sizeof strategyRegistry[0];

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
