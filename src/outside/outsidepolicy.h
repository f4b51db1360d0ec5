// An outside player's play at every state of a dealt game, asked of it with mix: the model a
// best response needs (tarnsolve --against, tarnleague --distance), for a player that
// declares mix.
#pragma once

#include "exact/bestresponse.h"
#include "outside/outsideplayer.h"

namespace tarn {

class OutsidePolicy : public DealPolicy {
  public:
    explicit OutsidePolicy(OutsidePlayer& player) : player(player) {}
    // Reads the card values unless the player declares interleaving.
    bool readsValues() const override { return !player.features().interleaving; }
    // False once a mix went unanswered: the player's play is no longer known.
    bool startDeal(const DealPosition& position) override {
        deal = position;
        return allAnswered;
    }
    // The player's answer to mix; its lowest card, and answered() false, when it gave none.
    void mix(int cardsLeft, const int* own, const int* other, const int* deck, int lead,
             double* probabilities) override;
    // Whether every mix asked for was answered.
    bool answered() const { return allAnswered; }

  private:
    OutsidePlayer& player;
    DealPosition deal;
    bool allAnswered = true;
};

}  // namespace tarn
