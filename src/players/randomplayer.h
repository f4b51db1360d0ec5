// The random player: plays a card of its hand chosen uniformly at random.
#pragma once

#include "game/strategy.h"

namespace tarn {

class RandomStrategy : public Strategy {
  public:
    RandomStrategy() : Strategy("random") {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    bool keepsNothingBetweenGames() const override { return true; }
};

std::unique_ptr<Strategy> newRandomStrategy(const char* name);
extern NamedStrategyFactory randomFactory;

}  // namespace tarn
