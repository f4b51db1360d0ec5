/*
 * Adds advice to a person's game: hints during play and a review after it, both drawn from the
 * solved deal. At each game start the deal is worked out again from the start state, and each
 * round then records the cards and the lead. Hints solve the current position from those stakes
 * and that lead; the review replays the recorded cards. The opponent is side A, the first side of
 * the solver, and the person is side B, so values for A change sign or are mirrored before they
 * are shown.
 */
#include "tarnsolve/board.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "base/table.h"
#include "base/text.h"
#include "game/random.h"
#include "game/runreplay.h"
#include "players/exactplayer.h"
#include "tarnsolve/gamereview.h"
#include "tarnsolve/reviewform.h"

namespace tarn {

namespace {

// The board's figures have three decimals, as the review's text.
constexpr int BoardDecimals = TextDecimals;

int indexOf(int n, const int* hand, int card) {
    for (int i = 0; i < n; ++i)
        if (hand[i] == card) return i;
    return -1;
}

}  // namespace

AdvisedPerson::AdvisedPerson(const std::string& opponent, bool hints, DealObjective objective,
                             int cards)
    : opponent(opponent), hints(hints), objective(objective), cards(cards) {
    // The base class and the start observer both get a pointer to this very object, so a copy of
    // it would still point back to the original.
    additions = this;
    starts.person = this;
}

void AdvisedPerson::Starts::gameStarts(std::uint32_t state) {
    AdvisedPerson& p = *person;
    p.startState = state;
    p.lead = 0;
    p.cardsA.clear();
    p.cardsB.clear();
    int deck[Suitsize];
    // The shuffle here only repeats the deal to learn its stakes. Putting the seed back keeps the
    // random source as it was for the game itself.
    const std::uint32_t saved = getRandomSeed();
    setRandomSeed(state);
    shuffleDeck(p.cards, deck);
    setRandomSeed(saved);
    // The deck is used up from its end, so a deck of {2, 3, 1} gives the stakes 1, 3, 2.
    for (int t = 0; t < p.cards; ++t) p.stakes[t] = deck[p.cards - 1 - t];
}

int AdvisedPerson::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    // Wipes the hint of the turn before, which no longer fits the position; skipped when
    // redrawBoard is set.
    if (hints && !redrawBoard) std::cout << RowErase(HintRow) << RowErase(HintRow + 1);
    return HumanStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
}

void AdvisedPerson::observeRound(int myCard, int otherCard, int myScore, int otherScore) {
    cardsA.push_back(otherCard);
    cardsB.push_back(myCard);
    lead = otherScore - myScore;
    HumanStrategy::observeRound(myCard, otherCard, myScore, otherScore);
}

void AdvisedPerson::drawFixedParts(std::ostream& out) {
    out << CursorPosition(1, 1) << "Playing against " << opponent;
    if (hints)
        out << RowErase(HintKeyRow)
            << "A hint: ? and Return for your best cards, a card and ? for what it gives up";
}

void AdvisedPerson::answerRequest(std::ostream& out, int card, int cardsLeft, const int* myHand,
                                  const int* otherHand, const int* deck) {
    out << RowErase(HintRow) << RowErase(HintRow + 1) << CursorPosition(1, HintRow);
    int first[Suitsize];
    for (int i = 0; i < cards; ++i) first[i] = i + 1;
    DealStatus status;
    std::shared_ptr<DealTable> table = sharedDeal(objective, cards, stakes, first, first, &status);
    DealTurnSolution s;
    // The deck entry of the current turn includes what ties carried onto it. With 13 cards and 11
    // left the turn has index 2: if deck[10] is 12 and stakes[2] is 5, the carry is 7.
    const int carry = deck[cardsLeft - 1] - stakes[cards - cardsLeft];
    if (table == nullptr || solveDealTurn(table.get(), cardsLeft, otherHand, myHand, carry, lead,
                                          &s) != DealStatus::Solved) {
        out << "No hint: this deal cannot be solved";
        return;
    }
    out << "Your best cards now: "
        << cardsText(optimalCards(cardsLeft, myHand, otherHand, s.secondMix));
    // Card 0 means that no card was named, so the list of best cards is the whole answer.
    if (card == 0) return;
    out << CursorPosition(1, HintRow + 1);
    const int at = indexOf(cardsLeft, myHand, card);
    if (at < 0) {
        out << "You don't have card " << card;
        return;
    }
    // The solver's value is for the opponent, while secondCardValue is already in the person's
    // terms. With a value of -2 and a card worth 1.5 to the person, the card costs 2 - 1.5 = 0.5.
    double cost = -s.value - s.secondCardValue[at];
    // Win values run from -1 to 1, so a difference of 0.3 is 0.15 in chance of winning.
    if (objective == DealObjective::Win) cost /= 2;
    const std::string shown = fixed(cost, BoardDecimals);
    // Compared as printed, so that a cost too small for the decimals shown reads as nothing, not
    // as a loss of 0.000.
    if (shown == fixed(0, BoardDecimals))
        out << card << " gives up nothing: it is as good as the best";
    else if (objective == DealObjective::Points)
        out << card << " would give up " << shown << " points";
    else
        out << card << " would lower your chance of winning by " << shown;
}

void AdvisedPerson::drawGameEnd(std::ostream& out, int myScore, int otherScore) {
    const GameReview r =
        reviewGame(dealLoggedGame(cards, startState, cardsA, cardsB), cards, objective);
    // Nothing is drawn for a game without a reviewed turn.
    if (r.status != DealStatus::Solved || r.turns.empty()) return;
    const bool points = objective == DealObjective::Points;
    const int d = BoardDecimals;
    // The review is the opponent's side's (A): the person's is its mirror.
    auto yours = [&](double value) { return points ? -value : 1 - value; };
    out << "Your game against best play, in " << (points ? "points" : "chances of winning")
        << ":\n";
    std::vector<std::vector<std::string>> rows = {
        {"Turn", "Stake", "You", "Me", "Your best", "You gave up", "I gave up", "Luck"}};
    for (size_t t = 0; t < r.turns.size(); ++t) {
        const TurnReview& turn = r.turns[t];
        // What each side gave up is counted as its own loss and keeps its sign; luck is counted
        // for A, so the person's is its negative.
        rows.push_back({format("%zu", t + 1), stakeText(turn), format("%d", turn.cardB),
                        format("%d", turn.cardA), cardsText(turn.bestB), fixed(turn.gaveUpB, d),
                        fixed(turn.gaveUpA, d), fixed(-turn.luck, d)});
    }
    out << tableText(rows, {false, false, false, false, true, false, false, false});
    const std::string result = points ? format("%d", myScore - otherScore)
                                      : (myScore > otherScore    ? "1"
                                         : myScore == otherScore ? "0.5"
                                                                 : "0");
    // The parts add up to the result apart from rounding. Under the win objective, a deal of 0.5,
    // less 0.1, plus 0.05, plus luck of 0.55 makes 1.
    out << "Your result " << result << "\n  = deal " << fixed(yours(r.dealValue), d)
        << " - you gave up " << fixed(r.gaveUpB, d) << " + I gave up " << fixed(r.gaveUpA, d)
        << " + luck " << fixed(-r.luck, d) << "\n";
}

}  // namespace tarn
