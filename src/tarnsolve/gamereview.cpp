/*
 * Walks through a dealt game turn by turn, solves each position with one shared table for the
 * deal, and splits the result into what each side gave up and luck. Each turn also solves the
 * position its cards lead to, and that value is the rest if the review ends there. Sums stay on
 * the solver's scale until the end, when the win objective turns them into chances. A forfeit is
 * applied afterwards, to a review already made.
 */
#include "tarnsolve/gamereview.h"

#include <algorithm>
#include <memory>

#include "players/exactplayer.h"

namespace tarn {

namespace {

int indexOf(int n, const int* hand, int card) {
    for (int i = 0; i < n; ++i)
        if (hand[i] == card) return i;
    return -1;
}

int sign(int x) {
    return (x > 0) - (x < 0);
}

// What a pair of cards leads to for A: the points it wins (under the points objective), plus
// the value of the position after it (at the end: nothing, or under the win objective the
// sign of the final lead).
bool pairOutcome(DealTable& table, const TurnReview& t, int stakeWithCarry, double* outcome,
                 double* after) {
    // The higher card wins the stake with its carry; equal cards win nothing for either side now.
    const int gain = t.cardA > t.cardB ? stakeWithCarry : t.cardB > t.cardA ? -stakeWithCarry : 0;
    const bool points = table.objective == DealObjective::Points;
    const int k = t.cardsLeft;
    // No turn follows the last one, so a tie there leaves its stake with nobody.
    if (k == 1) {
        *after = points ? 0 : sign(t.lead + gain);
    } else {
        int nextA[Suitsize], nextB[Suitsize];
        // Dropping the played card keeps the hand ascending and leaves k - 1 cards, provided that
        // the card was in the hand; reviewTurn checks this first.
        std::remove_copy(t.handA, t.handA + k, nextA, t.cardA);
        std::remove_copy(t.handB, t.handB + k, nextB, t.cardB);
        // A tie passes on the whole amount, earlier carry included: a stake of 5 with 7 carried
        // makes the next carry 12.
        const int carry = t.cardA == t.cardB ? stakeWithCarry : 0;
        DealTurnSolution next;
        if (solveDealTurn(&table, k - 1, nextA, nextB, carry, t.lead + gain, &next) !=
            DealStatus::Solved)
            return false;
        *after = next.value;
    }
    *outcome = (points ? gain : 0) + *after;
    return true;
}

// Sets one turn against the solution of its position; false when it cannot be solved.
bool reviewTurn(DealTable& table, const DealtTurn& dealt, int turn, TurnReview& t, double* after,
                DealStatus* status) {
    const int k = dealt.cardsLeft;
    t.cardsLeft = k;
    std::copy(dealt.handA, dealt.handA + k, t.handA);
    std::copy(dealt.handB, dealt.handB + k, t.handB);
    t.stake = table.stakes[turn];
    t.carry = dealt.deck[k - 1] - t.stake;
    t.lead = dealt.scoreA - dealt.scoreB;
    t.cardA = dealt.cardA;
    t.cardB = dealt.cardB;
    DealTurnSolution s;
    *status = solveDealTurn(&table, k, t.handA, t.handB, t.carry, t.lead, &s);
    // The indexes pick each card's value from the solution below, so a card that is not in its
    // hand ends the review of the turn here.
    const int a = indexOf(k, t.handA, t.cardA), b = indexOf(k, t.handB, t.cardB);
    if (*status != DealStatus::Solved || a < 0 || b < 0) return false;
    t.value = s.value;
    std::copy(s.firstMix, s.firstMix + k, t.mixA);
    std::copy(s.secondMix, s.secondMix + k, t.mixB);
    t.bestA = optimalCards(k, t.handA, t.handB, t.mixA);
    t.bestB = optimalCards(k, t.handB, t.handA, t.mixB);
    // Both values are for A, so B's own card value is negated. With V = 1.5, v = 1, w = 2 and an
    // outcome of 3, each side gave up 0.5 and the luck is 3 - 1 - 2 + 1.5 = 1.5.
    const double v = s.firstCardValue[a], w = -s.secondCardValue[b];
    double outcome = 0;
    if (!pairOutcome(table, t, dealt.deck[k - 1], &outcome, after)) {
        *status = DealStatus::Unsolvable;
        return false;
    }
    t.gaveUpA = s.value - v;
    t.gaveUpB = w - s.value;
    t.luck = outcome - v - w + s.value;
    return true;
}

// Values of the win objective as chances of winning: (1 + v) / 2, differences halved.
void asChances(GameReview& r) {
    // Maps -1, 0 and 1 to 0, 0.5 and 1. In a difference of two values the added half cancels,
    // which leaves only the halving.
    auto chance = [](double& v) { v = (1 + v) / 2; };
    auto half = [](double& v) { v /= 2; };
    chance(r.dealValue);
    chance(r.rest);
    chance(r.result);
    half(r.gaveUpA);
    half(r.gaveUpB);
    half(r.luck);
    for (TurnReview& t : r.turns) {
        chance(t.value);
        half(t.gaveUpA);
        half(t.gaveUpB);
        half(t.luck);
    }
}

}  // namespace

std::vector<int> optimalCards(int n, const int* own, const int* other, const double* mix) {
    std::vector<int> best;
    for (int i = 0; i < n; ++i) {
        if (mix[i] <= SupportTolerance) continue;
        best.push_back(own[i]);
        if (indexOf(n, other, own[i]) >= 0) continue;  // a value both hold has no equal
        // Looks for higher cards that do the same work. With own {3, 5, 8} and other {2, 4, 9}, a
        // mix that plays 5 also brings in 8, while a mix that plays 3 adds neither, because 4 lies
        // between.
        for (int j = 0; j < n; ++j) {
            const int c = own[j];
            if (c <= own[i] || indexOf(n, other, c) >= 0) continue;
            bool between = false;
            for (int k = 0; k < n; ++k) between = between || (other[k] > own[i] && other[k] < c);
            if (!between) best.push_back(c);
        }
    }
    std::sort(best.begin(), best.end());
    // A card can come in both from the mix and as the equal of a lower one; unique removes the
    // repeats only because the list is sorted first.
    best.erase(std::unique(best.begin(), best.end()), best.end());
    return best;
}

GameReview reviewGame(const DealtGame& game, int cards, DealObjective objective) {
    GameReview r;
    r.objective = objective;
    r.cards = cards;
    r.finished = game.finished;
    r.scoreA = game.scoreA;
    r.scoreB = game.scoreB;
    // Not one turn logged: the deal where the logged cards ran out at once (a forfeit), if
    // they did.
    const DealtTurn& first = game.turns.empty() ? game.stop : game.turns[0];
    // With no cards to deal from, the review goes back without turns, its status still Solved, so
    // callers must also check turns.
    if (first.cardsLeft == 0) return r;
    int stakes[Suitsize];
    // Nothing is carried before the first turn, so its deck holds the bare stakes, read from the
    // end.
    for (int t = 0; t < cards; ++t) stakes[t] = first.deck[cards - 1 - t];
    std::shared_ptr<DealTable> table =
        sharedDeal(objective, cards, stakes, first.handA, first.handB, &r.status);
    if (table == nullptr) return r;
    double after = 0;
    if (game.turns.empty()) {
        DealTurnSolution s;
        r.status = solveDealTurn(table.get(), cards, first.handA, first.handB, 0, 0, &s);
        if (r.status != DealStatus::Solved) return r;
        // With no turn played, the whole deal is still to come, so its value is also the rest.
        r.dealValue = after = s.value;
    }
    for (size_t i = 0; i < game.turns.size(); ++i) {
        TurnReview t;
        // Stops at the first turn that fails. The totals then cover the turns before it, and after
        // still holds the value that followed the last of them.
        if (!reviewTurn(*table, game.turns[i], (int)i, t, &after, &r.status)) break;
        if (i == 0) r.dealValue = t.value;
        r.gaveUpA += t.gaveUpA;
        r.gaveUpB += t.gaveUpB;
        r.luck += t.luck;
        r.turns.push_back(t);
    }
    r.rest = after;
    // Under the win objective after already accounts for the lead, so the points are not added
    // again.
    r.result = (objective == DealObjective::Points ? r.scoreA - r.scoreB : 0) + after;
    if (objective == DealObjective::Win) asChances(r);
    return r;
}

void forfeitGame(GameReview& r, int side, Forfeit kind) {
    const int stakes = forfeitedStakes(r.cards);
    const double forAWhenAForfeits = r.objective == DealObjective::Points ? -stakes : 0;
    const double forAWhenBForfeits = r.objective == DealObjective::Points ? stakes : 1;
    r.forfeitSide = side;
    r.forfeitKind = kind;
    r.finished = true;
    // The played scores must be saved before the forfeit's scores replace them.
    r.playedA = r.scoreA;
    r.playedB = r.scoreB;
    r.scoreA = side == 0 ? 0 : stakes;
    r.scoreB = side == 0 ? stakes : 0;
    // Read before the result is replaced, and already on the objective's final scale. With a
    // points result of 4 and forfeited stakes of 91, a forfeit by A gives up 4 + 91 = 95, and one
    // by B 91 - 4 = 87.
    const double before = r.result;  // what A had so far plus the rest
    r.result = side == 0 ? forAWhenAForfeits : forAWhenBForfeits;
    r.forfeitGaveUp = side == 0 ? before - r.result : r.result - before;
}

}  // namespace tarn
