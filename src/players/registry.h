// The registry of player factories, in lookup and help order, and lookup by name.
#pragma once

#include <cstdio>

#include "strategy.h"

// The factories in lookup and help order.
extern StrategyFactory* const strategyRegistry[];
extern const int strategyRegistrySize;

// What a lookup across the registry found.
enum class Lookup { Found, Unknown, Ambiguous };

// Offers the name to every factory in registry order (all of them, even after one has
// accepted it). Found: exactly one accepted and found holds its new player, owned by the
// caller. Unknown: none did. Ambiguous: two or more did; found is null and nothing is kept.
Lookup findStrategy(const char* name, Strategy*& found);

// Writes every factory's help lines to out, in registry order.
void printStrategyHelp(std::FILE* out);

// The league registry: tarn's factories, in the same order, and after them the players only
// the companions offer (exact, exactwin). tarn itself keeps to the registry above.
extern StrategyFactory* const leagueRegistry[];
extern const int leagueRegistrySize;

// findStrategy across the league registry.
Lookup findLeagueStrategy(const char* name, Strategy*& found);

// Writes every league factory's help lines to out, in league registry order.
void printLeagueStrategyHelp(std::FILE* out);
