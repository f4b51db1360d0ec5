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

std::string strategyHelpText() {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* text = open_memstream(&buffer, &size);
    if (text == nullptr) return "";
    printStrategyHelp(text);
    std::fclose(text);
    std::string help(buffer, size);
    std::free(buffer);
    return help;
}

Lookup resolveStrategyName(const char* name, const char* program, Strategy*& found,
                           std::string& message) {
    Lookup lookup = findStrategy(name, found);
    std::string start = program != nullptr ? std::string(program) + ": " : "";
    if (lookup == Lookup::Ambiguous)
        message = start + format("%cmbiguous definition for strategy \"%s\"\n",
                                 program != nullptr ? 'a' : 'A', name);
    else if (lookup == Lookup::Unknown)
        message = start +
                  format("%ctrategy %s is unknown.\n", program != nullptr ? 's' : 'S', name) +
                  "\n Valid strategies listed below:\n" + strategyHelpText();
    return lookup;
}
