#include "registry.h"

#include <cstdlib>

#include "humanplayer.h"
#include "matchplayer.h"
#include "randomplayer.h"
#include "text.h"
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

std::string strategyListing() {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* text = open_memstream(&buffer, &size);
    if (text == nullptr) return "";
    std::fputs("\n Valid strategies listed below:\n", text);
    printStrategyHelp(text);
    std::fclose(text);
    std::string listing(buffer, size);
    std::free(buffer);
    return listing;
}

Resolution resolveStrategyName(const char* name, Voice voice) {
    Resolution r;
    r.lookup = findStrategy(name, r.player);
    bool tarn = voice == Voice::Tarn;
    if (r.lookup == Lookup::Ambiguous)
        r.message = format("%cmbiguous definition for strategy \"%s\"", tarn ? 'A' : 'a', name);
    if (r.lookup == Lookup::Unknown) {
        r.message = format("%ctrategy %s is unknown.", tarn ? 'S' : 's', name);
        r.listing = true;
    }
    return r;
}
