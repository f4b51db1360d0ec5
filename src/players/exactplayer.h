// The exact players: each solves the dealt game at its first turn and plays its equilibrium.
// "exact" maximises the expected point difference, "exactwin" the chance of winning minus
// the chance of losing. They are offered by the companions (the league registry), not by
// tarn itself.
#pragma once

#include <memory>

#include "exact/dealsolver.h"
#include "game/strategy.h"

namespace tarn {

class ExactStrategy : public Strategy {
  public:
    ExactStrategy(const char* name, DealObjective objective)
        : Strategy(name), objective(objective) {}
    // Solves the deal at the first turn of a game (or when the position is none of the solved
    // deal's), then draws exactly one number and plays the card it falls on in the
    // equilibrium mix, cards in hand order. A hand that holds a card twice (a typed-in deal)
    // cannot be solved: then the lowest card is played, without a draw. A deal whose solution
    // fails (a matrix game that not even exact arithmetic solves, which does not happen with
    // dealt cards) is named on standard error and the game abandoned (AbandonCard).
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override;
    bool gameOver(int myScore, int otherScore) override;
    DealObjective objectiveOf() const { return objective; }

  private:
    DealObjective objective;
    std::shared_ptr<DealTable> table;
    int lead = 0;  // own points minus the other side's, this game
};

// The table of the deal whose stakes come up in this order (stakes[0] first, with any carry
// in it), solved once per process for the most recent deals and shared by every caller:
// both seats and every pair that deals the same start state. Null if the deal cannot be
// solved, with solveDeal's status in status; the position's hands only start the solving,
// any hands of this deck can be looked up in the table afterwards.
std::shared_ptr<DealTable> sharedDeal(DealObjective objective, int cards, const int* stakes,
                                      const int* first, const int* second, DealStatus* status);

extern NamedStrategyFactory exactFactory;
extern NamedStrategyFactory exactWinFactory;

}  // namespace tarn
