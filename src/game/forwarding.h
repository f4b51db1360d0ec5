// A player that passes every call on to another: the base of the players that watch or check
// one (the replay's watch for the states a stop can come in, a recorder of positions, a check
// that every card is one of the hand) and change nothing of its play.
#pragma once

#include <memory>

#include "game/strategy.h"

namespace tarn {

class ForwardingStrategy : public Strategy {
  public:
    // Forwards to player, which it owns from now on.
    explicit ForwardingStrategy(std::unique_ptr<Strategy> player)
        : Strategy(player->name.c_str()), owned(std::move(player)), inner(owned.get()) {}
    // Forwards to player, which stays its owner's and must outlive this one.
    explicit ForwardingStrategy(Strategy* player) : Strategy(player->name.c_str()), inner(player) {}

    bool isInteractive() override { return inner->isInteractive(); }
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        return inner->chooseCard(cardsLeft, myHand, otherHand, deck);
    }
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override {
        inner->observeRound(myCard, otherCard, myScore, otherScore);
    }
    bool gameOver(int myScore, int otherScore) override {
        return inner->gameOver(myScore, otherScore);
    }
    void matchInterrupted() override { inner->matchInterrupted(); }
    // Not forwarded: a player that is watched must be asked every time, so it declares the
    // default (tarn's remembered games would otherwise pass it by).

    // The player the calls go to.
    Strategy& forwarded() const { return *inner; }

  private:
    std::unique_ptr<Strategy> owned;
    Strategy* inner;
};

}  // namespace tarn
