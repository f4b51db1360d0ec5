// One game set against the exact solution of its deal: for every turn the value of the
// position, each side's optimal mix and what each card played gave up against it, and the
// luck of the two cards together; for the game, its result split into parts that add up.
//
// With V(t) the value of the position before turn t for the first side A, M(a, b) what the
// pair of cards a, b leads to (the points it wins for A, less B's, plus the value of the
// position after it; under the win objective only that value), x and y the two sides'
// optimal mixes, A's card a is worth v(a) = sum over b of M(a, b) y(b) and B's card b is worth
// w(b) = sum over a of x(a) M(a, b) to A. Then per turn
//   A gave up  V - v(a) >= 0,   B gave up  w(b) - V >= 0,
//   luck       M(a, b) - v(a) - w(b) + V   (0 in expectation when both play optimally),
// each computed from the solved positions, and M(a, b) - V = -(A gave up) + (B gave up) + luck.
// Summed over the turns, the values telescope: the game's result for A equals the deal's
// value, less what A gave up, plus what B gave up, plus the luck. A game cut short ends at its
// last logged turn; its result is then what A has so far plus the value of the rest. A game
// the log ends by a side's forfeit has the forfeit's result (that side 0, the other every
// stake), and the forfeit is one more part: what the position it was given up in was worth
// to that side beyond the forfeit's result.
// Under the win objective values are chances of winning for A (a tie counts half), half the
// solver's chance of winning less the chance of losing, plus one half.
#pragma once

#include <string>
#include <vector>

#include "base/base.h"
#include "exact/dealsolver.h"
#include "game/forfeit.h"
#include "game/runreplay.h"

namespace tarn {

// A mix's probability at or below this is no part of its support.
constexpr double SupportTolerance = 1e-9;

struct TurnReview {
    int cardsLeft = 0;
    int stake = 0, carry = 0;  // the stake card of the turn and what ties carried onto it
    int lead = 0;              // A's points less B's before the turn
    int cardA = 0, cardB = 0;
    int handA[Suitsize] = {}, handB[Suitsize] = {};   // before the turn, ascending
    double value = 0;                                 // V, for A
    double mixA[Suitsize] = {}, mixB[Suitsize] = {};  // by the hands' order
    std::vector<int> bestA, bestB;  // the optimal cards: the mix's support and their equals
    double gaveUpA = 0, gaveUpB = 0, luck = 0;
};

struct GameReview {
    DealStatus status = DealStatus::Solved;  // else the deal could not be solved
    DealObjective objective = DealObjective::Points;
    int cards = 0;
    bool finished = false;       // every turn was logged
    bool leftLog = false;        // unfinished as the replay left the log there, not as it ends
    int scoreA = 0, scoreB = 0;  // after the reviewed turns
    double dealValue = 0;
    double gaveUpA = 0, gaveUpB = 0, luck = 0;
    double rest = 0;    // the value of the position after the last reviewed turn
    double result = 0;  // points: A's less B's, plus rest; win: 1, 1/2 or 0 (or the rest)
    std::vector<TurnReview> turns;
    // A game ended by a forfeit (forfeitGame): the side (0 A, 1 B, -1 none) and how, the
    // scores after the reviewed turns (scoreA and scoreB are then the forfeit's), and what
    // the forfeit gave up, counted as that side's card gave up (A's less, B's more for A).
    int forfeitSide = -1;
    Forfeit forfeitKind = Forfeit::None;
    int playedA = 0, playedB = 0;
    double forfeitGaveUp = 0;
};

// The cards of own that are optimal: those its mix plays, each with the cards equal to it
// (the cards above it that only own holds, with no card of other's between), ascending.
std::vector<int> optimalCards(int n, const int* own, const int* other, const double* mix);

// Reviews a game dealt and played as logged (dealLoggedGame) under the objective.
GameReview reviewGame(const DealtGame& game, int cards, DealObjective objective);

// Ends a reviewed game, every turn before the forfeit reviewed, as the log ends it: by the
// forfeit of side (0 A, 1 B) in the given way.
void forfeitGame(GameReview& review, int side, Forfeit kind);

}  // namespace tarn
