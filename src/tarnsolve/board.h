// The person at tarn's board as tarnsolve --play shows it: tarn's board with the opponent
// named, a hint on request (with --hints: the optimal cards, and what a card would give up),
// and after each game its review, all from the exact solution of the game's deal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "exact/dealsolver.h"
#include "game/engine.h"
#include "players/humanplayer.h"

namespace tarn {

// The rows of the hint, and of the line that says how to ask for one.
constexpr int HintRow = 20, HintKeyRow = 22;

class AdvisedPerson : public HumanStrategy, public BoardAdditions {
  public:
    AdvisedPerson(const std::string& opponent, bool hints, DealObjective objective, int cards);
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override;

    void drawFixedParts(std::ostream& out) override;
    bool answersRequests() const override { return hints; }
    void answerRequest(std::ostream& out, int card, int cardsLeft, const int* myHand,
                       const int* otherHand, const int* deck) override;
    void drawGameEnd(std::ostream& out, int myScore, int otherScore) override;

    // Sees each game start, for the state its deal comes from (the engine's observer passes
    // the events on to it).
    GameObserver& watch() { return starts; }

  private:
    struct Starts : GameObserver {
        AdvisedPerson* person = nullptr;
        void gameStarts(std::uint32_t state) override;
    };

    std::string opponent;
    bool hints;
    DealObjective objective;
    int cards;
    Starts starts;
    std::uint32_t startState = 0;
    int stakes[Suitsize] = {};        // of this game's deal, in the order they come up
    int lead = 0;                     // the opponent's points less the person's
    std::vector<int> cardsA, cardsB;  // the opponent's and the person's, turn by turn
};

}  // namespace tarn
