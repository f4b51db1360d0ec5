/*
 * Resolves player names by offering each to a whole array of factories and counting the
 * acceptances, so a name that two factories take is refused rather than given to the first. Both
 * registries share one lookup, and the voice passed to resolveStrategyName picks which is searched
 * and how its message begins. Listings are the help printers' own output captured as text, so
 * printed and returned help agree. canonicalName works on the spelling alone and consults no
 * factory.
 */
#include "players/registry.h"

#include <cstdlib>

#include "base/text.h"
#include "players/exactplayer.h"
#include "players/humanplayer.h"
#include "players/matchplayer.h"
#include "players/randomplayer.h"
#include "players/thinkplayer.h"

namespace tarn {

StrategyFactory* const strategyRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                             &thinkFactory};
const int strategyRegistrySize = sizeof strategyRegistry / sizeof strategyRegistry[0];

// The first four entries repeat strategyRegistry by hand, so a player added there must be added
// here too to reach the league lookup and help.
StrategyFactory* const leagueRegistry[] = {&randomFactory, &humanFactory, &matchFactory,
                                           &thinkFactory,  &exactFactory, &exactWinFactory};
const int leagueRegistrySize = sizeof leagueRegistry / sizeof leagueRegistry[0];

// The lookup of findStrategy over any registry.
static Lookup findIn(StrategyFactory* const* registry, int size, const char* name,
                     std::unique_ptr<Strategy>& found) {
    // Clears what the caller passed in, so an unknown name leaves null, not an earlier player.
    found.reset();
    int accepted = 0;
    for (int i = 0; i < size; i++) {
        std::unique_ptr<Strategy> made = registry[i]->create(name);
        if (made == nullptr) continue;
        // Later players are destroyed as their turn of the loop ends; only the count remembers
        // them.
        if (++accepted == 1) found = std::move(made);
    }
    if (accepted > 1) {
        found.reset();
        return Lookup::Ambiguous;
    }
    return accepted == 1 ? Lookup::Found : Lookup::Unknown;
}

Lookup findStrategy(const char* name, std::unique_ptr<Strategy>& found) {
    return findIn(strategyRegistry, strategyRegistrySize, name, found);
}

Lookup findLeagueStrategy(const char* name, std::unique_ptr<Strategy>& found) {
    return findIn(leagueRegistry, leagueRegistrySize, name, found);
}

std::unique_ptr<Strategy> LeagueStrategies::create(const char* name) {
    std::unique_ptr<Strategy> player;
    // The result can be dropped: player stays null unless exactly one factory took the name.
    findLeagueStrategy(name, player);
    return player;
}

LeagueStrategies leagueStrategies;

void printStrategyHelp(std::FILE* out) {
    for (int i = 0; i < strategyRegistrySize; i++) strategyRegistry[i]->printHelp(out);
}

void printLeagueStrategyHelp(std::FILE* out) {
    for (int i = 0; i < leagueRegistrySize; i++) leagueRegistry[i]->printHelp(out);
}

// The heading and the help lines that print writes.
static std::string listingOf(void (*print)(std::FILE*)) {
    return printedText([print](std::FILE* text) {
        std::fputs("\n Valid strategies listed below:\n", text);
        print(text);
    });
}

std::string strategyListing() {
    return listingOf(printStrategyHelp);
}

std::string leagueStrategyListing() {
    return listingOf(printLeagueStrategyHelp);
}

Resolution resolveStrategyName(const char* name, Voice voice) {
    Resolution r;
    bool tarn = voice == Voice::Tarn;
    r.lookup = tarn ? findStrategy(name, r.player) : findLeagueStrategy(name, r.player);
    if (r.lookup == Lookup::Ambiguous)
        r.message = format("%cmbiguous definition for strategy \"%s\"", tarn ? 'A' : 'a', name);
    if (r.lookup == Lookup::Unknown) {
        r.message = format("%ctrategy %s is unknown.", tarn ? 'S' : 's', name);
        r.listing = true;
    }
    return r;
}

std::string canonicalName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The stake matchers take their offset's character as it is: 'A' - '0' is 17, 'a' - '0' 49.
    bool offset = lower.size() == 7 && lower.compare(0, 5, "match") == 0 &&
                  (lower[5] == 'p' || lower[5] == 'm');
    // MATCHMA becomes matchmA: the copy was lowered whole, so its last character comes back from
    // name.
    if (offset) lower[6] = name[6];
    return lower;
}

}  // namespace tarn
