// The registry of player factories, in lookup and help order, and lookup by name.
#pragma once

#include <cstdio>
#include <string>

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

// Every factory's help lines, in registry order, as printStrategyHelp writes them.
std::string strategyHelpText();

// Looks the name up as findStrategy does; when no single player takes it, message says why:
// the ambiguity, or the unknown name followed by the listing of every player. Messages of a
// companion start with its name (program, or null for tarn's own): "tarnleague: strategy x
// is unknown." against tarn's "Strategy x is unknown.".
Lookup resolveStrategyName(const char* name, const char* program, Strategy*& found,
                           std::string& message);
