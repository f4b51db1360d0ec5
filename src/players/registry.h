// The registry of player factories, in lookup and help order, and lookup by name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "game/strategy.h"

namespace tarn {

// The factories in lookup and help order.
extern StrategyFactory* const strategyRegistry[];
extern const int strategyRegistrySize;

// What a lookup across the registry found.
enum class Lookup { Found, Unknown, Ambiguous };

// Offers the name to every factory in registry order (all of them, even after one has
// accepted it). Found: exactly one accepted and found holds its new player, owned by the
// caller. Unknown: none did. Ambiguous: two or more did; found is null and nothing is kept.
Lookup findStrategy(const char* name, std::unique_ptr<Strategy>& found);

// Writes every factory's help lines to out, in registry order.
void printStrategyHelp(std::FILE* out);

// The league registry: tarn's factories, in the same order, and after them the players only
// the companions offer (exact, exactwin). tarn itself keeps to the registry above.
extern StrategyFactory* const leagueRegistry[];
extern const int leagueRegistrySize;

// findStrategy across the league registry.
Lookup findLeagueStrategy(const char* name, std::unique_ptr<Strategy>& found);

// Writes every league factory's help lines to out, in league registry order.
void printLeagueStrategyHelp(std::FILE* out);

// The league registry as one factory, for what makes players by name (the replay of a log):
// create gives the player of a name exactly one league factory takes, printHelp every league
// factory's help lines.
class LeagueStrategies : public StrategyFactory {
  public:
    std::unique_ptr<Strategy> create(const char* name) override;
    void printHelp(std::FILE* out) override { printLeagueStrategyHelp(out); }
};
extern LeagueStrategies leagueStrategies;

// A name as the companions show and compare it, as tarn resolves names: ASCII letters in
// lower case, except the last character of a stake matcher's offset (matchmA is the stake
// minus 17, matchma minus 49), which is kept as it is.
std::string canonicalName(const std::string& name);

// The listing that follows the message about an unknown name: a heading, then every
// factory's help lines in registry order.
std::string strategyListing();
// The same listing of the league registry, the companions' players.
std::string leagueStrategyListing();

// Whose message a resolution gives: tarn's own ("Strategy x is unknown."), or a companion's,
// which follows the companion's name ("tarnleague: strategy x is unknown.").
enum class Voice { Tarn, Companion };

// What resolving a name came to: the lookup and the player (owned by the caller) as
// findStrategy (tarn's voice) or findLeagueStrategy (a companion's) gives them, and when no single
// player takes the name the message that says why (one line, without its newline) and whether
// strategyListing follows it.
struct Resolution {
    Lookup lookup = Lookup::Unknown;
    std::unique_ptr<Strategy> player;
    std::string message;
    bool listing = false;
};
Resolution resolveStrategyName(const char* name, Voice voice);

}  // namespace tarn
