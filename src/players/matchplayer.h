// The stake-matching players: the card nearest to the current stake plus a fixed amount.
#pragma once

#include "game/strategy.h"

namespace tarn {

class MatchStrategy : public Strategy {
  public:
    MatchStrategy(const char* name, int delta) : Strategy(name), delta(delta) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    bool keepsNothingBetweenGames() const override { return true; }

    const int delta;
};

class MatchStrategyFactory : public StrategyFactory {
  public:
    std::unique_ptr<Strategy> create(const char* name) override;
    void printHelp(std::FILE* out) override;
};

extern MatchStrategyFactory matchFactory;

}  // namespace tarn
