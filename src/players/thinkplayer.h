// The payoff-matrix players: each turn a zero-sum matrix game over the cards both sides
// could play now, solved, and the card drawn from the own side's mixed strategy.
#pragma once

#include "game/strategy.h"
#include "players/payoff.h"

namespace tarn {

// The variants by name, in lookup order: t000, t001, t010, t100, t101, t200. The help lines,
// and every list of variants the tests and the benchmark use, come from this table.
struct NamedVariant {
    const char* name;
    ThinkVariant variant;
};
extern const NamedVariant thinkVariants[];
extern const int thinkVariantCount;

// One of the payoff-matrix players.
class ThinkStrategy : public Strategy {
  public:
    ThinkStrategy(const char* name, const ThinkVariant& variant)
        : Strategy(name), variant(variant) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    bool keepsNothingBetweenGames() const override { return true; }

    const ThinkVariant variant;
};

class ThinkStrategyFactory : public StrategyFactory {
  public:
    std::unique_ptr<Strategy> create(const char* name) override;
    void printHelp(std::FILE* out) override;
};

extern ThinkStrategyFactory thinkFactory;

}  // namespace tarn
