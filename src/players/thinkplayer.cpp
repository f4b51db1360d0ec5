/*
 * Turns a variant name into a player and plays that player's turns. The factory looks the name up
 * in one table, which also feeds the help text, and the player it makes carries the matching row's
 * settings. Each turn with a choice passes those settings to evaluatePosition, then one random
 * draw against the row strategy picks a card from the own hand.
 */
#include "players/thinkplayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "base/diagnostics.h"
#include "game/random.h"

namespace tarn {

ThinkStrategyFactory thinkFactory;

// A name's digits stand for its row's lookahead, estimate and tie award, in that order: t101 is
// lookahead 1, Pairwise, tie award on.
const NamedVariant thinkVariants[] = {
    {"t000", {0, Estimate::Pairwise, false}}, {"t001", {0, Estimate::Pairwise, true}},
    {"t010", {0, Estimate::Greedy, false}},   {"t100", {1, Estimate::Pairwise, false}},
    {"t101", {1, Estimate::Pairwise, true}},  {"t200", {2, Estimate::Pairwise, false}},
};
const int thinkVariantCount = sizeof thinkVariants / sizeof thinkVariants[0];

std::unique_ptr<Strategy> ThinkStrategyFactory::create(const char* name) {
    // The player gets the caller's spelling of the name, not the table's; an unmatched name gives
    // null.
    for (const NamedVariant& v : thinkVariants)
        if (equalsIgnoreCase(name, v.name)) return std::make_unique<ThinkStrategy>(name, v.variant);
    return nullptr;
}

// The pattern of the names (each digit up to the table's largest), then the names themselves.
void ThinkStrategyFactory::printHelp(std::FILE* out) {
    int lookahead = 0, estimate = 0, tieAward = 0;
    std::string names;
    for (const NamedVariant& v : thinkVariants) {
        lookahead = std::max(lookahead, v.variant.lookahead);
        estimate = std::max(estimate, (int)v.variant.estimate);
        tieAward = std::max(tieAward, (int)v.variant.tieAward);
        names += (names.empty() ? "" : ", ") + std::string(v.name);
    }
    std::fprintf(out, "t<0-%d><0-%d><0-%d>: Think: play using approximate payoff matrix\n",
                 lookahead, estimate, tieAward);
    std::fputs("  Not all combinations are valid; currently supporting\n", out);
    std::fprintf(out, "  %s\n", names.c_str());
}

// Solves the turn's game and samples the row strategy; the last card takes whatever
// probability is left, so its own probability is never subtracted.
int ThinkStrategy::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    // Returns before the evaluation and the draw, so a forced card leaves the random state
    // untouched.
    if (cardsLeft == 1) return myHand[0];
    double rowStrategy[Suitsize], colStrategy[Suitsize];
    evaluatePosition(cardsLeft, myHand, otherHand, deck, variant, rowStrategy, colStrategy);
    if (verbose) {
        for (int i = 0; i < cardsLeft; i++) printDiagnostic("%5.2f ", rowStrategy[i]);
        printDiagnostic("\n");
        for (int i = 0; i < cardsLeft; i++) printDiagnostic("%5.2f ", colStrategy[i]);
        printDiagnostic("\n");
    }
    // With strategy 0.5, 0.3, 0.2, a draw of 0.6 falls to 0.1, then to -0.2, and picks index 1;
    // 0.9 stays positive and ends at index 2.
    double r = uniformRandom();
    int i = 0;
    for (; i < cardsLeft - 1; i++) {
        r = r - rowStrategy[i];
        if (r <= 0) break;
    }
    return myHand[i];
}

}  // namespace tarn
