/*
 * Plays a dealt game from a solved table: chooseCard gets the table through sharedDeal, solves the
 * current turn in it for the hands, carry and lead, and draws a card from the resulting mix.
 * observeRound keeps the lead that the next turn's solution needs, and gameOver clears table and
 * lead between games. The cache belongs to the process and has no lock.
 */
#include "players/exactplayer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/random.h"

namespace tarn {

namespace {

// Objective, card count and the first cards stakes are the key; the hands are not compared.
struct CachedDeal {
    DealObjective objective;
    int cards;
    int stakes[Suitsize];
    std::shared_ptr<DealTable> table;
};

// The most recent deals, the newest first. Two hold a game's deal for both seats and one
// more; a 13-card table takes some 20 MB.
constexpr std::size_t CachedDeals = 2;
std::vector<CachedDeal> cache;

}  // namespace

std::shared_ptr<DealTable> sharedDeal(DealObjective objective, int cards, const int* stakes,
                                      const int* first, const int* second, DealStatus* status) {
    *status = DealStatus::Solved;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        const CachedDeal& c = cache[i];
        if (c.objective == objective && c.cards == cards &&
            std::equal(stakes, stakes + cards, c.stakes)) {
            // Moves entry i to the front. c names a slot, not an entry, so after the rotation the
            // table must be read from the front.
            std::rotate(cache.begin(), cache.begin() + i, cache.begin() + i + 1);
            return cache.front().table;
        }
    }
    DealPosition position;
    position.cards = cards;
    std::copy(stakes, stakes + cards, position.stakes);
    std::copy(first, first + cards, position.first);
    std::copy(second, second + cards, position.second);
    auto table = std::make_shared<DealTable>();
    double value;
    *status = solveDeal(position, objective, table.get(), &value);
    // A failed deal is not cached: asking again solves again.
    if (*status != DealStatus::Solved) return nullptr;
    CachedDeal entry{objective, cards, {}, table};
    std::copy(stakes, stakes + cards, entry.stakes);
    // Drops the least recently used entry; a player still holding its table keeps it alive.
    if (cache.size() == CachedDeals) cache.pop_back();
    cache.insert(cache.begin(), entry);
    return table;
}

// Names the deal whose solution failed on standard error; the game is then abandoned.
static int giveUp(const std::string& player, int cardsLeft, const int* deck) {
    std::string deal;
    // The next stake is last in deck, so {5, 9, 2} is named 2,9,5.
    for (int t = cardsLeft - 1; t >= 0; --t) deal += std::to_string(deck[t]) + (t > 0 ? "," : "");
    std::fprintf(stderr, "%s: the deal %s cannot be solved; the game is abandoned\n",
                 player.c_str(), deal.c_str());
    return AbandonCard;
}

int ExactStrategy::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    DealTurnSolution turn;
    DealStatus status = DealStatus::BadPosition;
    // The first attempt uses the table already held; the second fetches one for the present
    // position.
    for (int attempt = 0; attempt < 2 && status != DealStatus::Solved; ++attempt) {
        if (table == nullptr || attempt == 1) {
            // The deal from here on: the stakes in the order they come up, the current one
            // with its carry.
            int stakes[Suitsize];
            for (int t = 0; t < cardsLeft; ++t) stakes[t] = deck[cardsLeft - 1 - t];
            table = sharedDeal(objective, cardsLeft, stakes, myHand, otherHand, &status);
            if (status == DealStatus::Unsolvable) return giveUp(name, cardsLeft, deck);
            if (table == nullptr) return myHand[0];
        }
        // A table of fewer cards cannot contain this position, and the index below would be
        // negative.
        if (table->cards < cardsLeft) continue;
        // What ties have added to the current stake since the table was solved: with 13 cards
        // solved and 11 left, a stake of 12 against stakes[2] = 7 gives carry 5.
        const int carry = deck[cardsLeft - 1] - table->stakes[table->cards - cardsLeft];
        status = solveDealTurn(table.get(), cardsLeft, myHand, otherHand, carry, lead, &turn);
    }
    if (status == DealStatus::Unsolvable) return giveUp(name, cardsLeft, deck);
    if (status != DealStatus::Solved) return myHand[0];
    // The card the drawn number falls on; a card of probability 0 is never played.
    double r = uniformRandom();
    int last = 0;
    // With the mix 0.25, 0, 0.75 and r = 0.5, r falls to 0.25, then to -0.5, and card 2 is played.
    // If rounding leaves r at 0 or above, last is still a card of positive probability.
    for (int i = 0; i < cardsLeft; ++i) {
        if (turn.firstMix[i] <= 0) continue;
        last = i;
        r -= turn.firstMix[i];
        if (r < 0) break;
    }
    return myHand[last];
}

void ExactStrategy::observeRound(int, int, int myScore, int otherScore) {
    // Replaced from the running scores, not accumulated.
    lead = myScore - otherScore;
}

bool ExactStrategy::gameOver(int, int) {
    table = nullptr;
    lead = 0;
    return true;
}

namespace {
std::unique_ptr<Strategy> newExact(const char*) {
    return std::make_unique<ExactStrategy>("exact", DealObjective::Points);
}
std::unique_ptr<Strategy> newExactWin(const char*) {
    return std::make_unique<ExactStrategy>("exactwin", DealObjective::Win);
}
}  // namespace

NamedStrategyFactory exactFactory("exact", newExact,
                                  "exact: play the exact equilibrium of the dealt game\n");
NamedStrategyFactory exactWinFactory(
    "exactwin", newExactWin, "exactwin: play the exact equilibrium to win the dealt game\n");

}  // namespace tarn
