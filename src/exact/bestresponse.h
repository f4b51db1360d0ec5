// The best response to a known player in a dealt game: the most points one side can expect
// against a player whose mix over its cards is known at every state, by backward induction
// over the states (the hands, the carried stake and, for a player that reads the score, the
// lead). Its value is what that player can be exploited for.
#pragma once

#include "exact/dealsolver.h"

namespace tarn {

// A player whose behaviour at every state of a dealt game is known.
class DealPolicy {
  public:
    virtual ~DealPolicy() = default;
    // False when the mix depends on how the two hands interleave only, not on the card
    // values themselves: then states whose hands interleave alike are solved once.
    virtual bool readsValues() const = 0;
    // True when the mix depends on the score so far.
    virtual bool readsLead() const { return false; }
    // Called once before the states of a position are asked for. False when the player
    // cannot play the deal (its solution failed): then there is nothing to respond to.
    virtual bool startDeal(const DealPosition& position) {
        (void)position;
        return true;
    }
    // Writes the probability of playing each of own[0..cardsLeft-1] (ascending) against
    // other, with deck as the engine passes it (deck[cardsLeft-1] the current stake with its
    // carry) and lead the player's points minus the other side's so far.
    virtual void mix(int cardsLeft, const int* own, const int* other, const int* deck, int lead,
                     double* probabilities) = 0;
};

// The highest card a policy that reads card values is asked about.
constexpr int PolicyMaxCard = 26;

// The first side's best response to policy, playing the second side, from the position:
// writes its value (the expected point difference for the first side) and each of the
// first side's cards' values (playing it now, then best-responding), in the position's hand
// order. BadPosition as solveDeal; also for a policy that reads values when a card is not in
// 1..PolicyMaxCard, and for one that reads the score when stakes and lead pass
// DealWinMaxTotal points. Unsolvable
// when a policy cannot play the deal.
DealStatus bestResponse(const DealPosition& position, DealPolicy& policy, double* value,
                        double* cardValues);

// The expected point difference for the first side when both sides' play is known: first
// plays the first side (its mix asked with its own hand first), second the other.
DealStatus expectedPoints(const DealPosition& position, DealPolicy& first, DealPolicy& second,
                          double* value);

}  // namespace tarn
