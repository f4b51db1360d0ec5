#include "players/playermodel.h"

#include "game/random.h"
#include "players/exactplayer.h"
#include "players/matchplayer.h"
#include "players/randomplayer.h"
#include "players/thinkplayer.h"

namespace tarn {

namespace {

// The generator's state, put back when the model is done with it.
class SavedSeed {
  public:
    SavedSeed() : seed(getRandomSeed()) {}
    ~SavedSeed() { setRandomSeed(seed); }

  private:
    std::uint32_t seed;
};

class RandomPolicy : public DealPolicy {
  public:
    bool readsValues() const override { return false; }
    void mix(int n, const int*, const int*, const int*, int, double* p) override {
        for (int i = 0; i < n; ++i) p[i] = 1.0 / n;
    }
};

// A player that draws at most one number and only compares it with one half: its card for a
// draw at or below one half, and for one above.
class OneDrawPolicy : public DealPolicy {
  public:
    // Searches for one starting state on each side of one half. State 0 steps to 28411, a draw of
    // about 0.21, so low is 0; state 5 is the first to step past 67228, to 69016, so high is 5.
    explicit OneDrawPolicy(Strategy* player) : player(player) {
        for (std::uint32_t s = 0; s < RandomStates && (low < 0 || high < 0); ++s) {
            const double r = randomStateAfter(s) / double(RandomStates);
            if (r <= 0.5 && low < 0) low = s;
            if (r > 0.5 && high < 0) high = s;
        }
    }
    bool readsValues() const override { return true; }
    void mix(int n, const int* own, const int* other, const int* deck, int, double* p) override {
        SavedSeed saved;
        setRandomSeed(static_cast<std::uint32_t>(low));
        const int atLow = player->chooseCard(n, own, other, deck);
        setRandomSeed(static_cast<std::uint32_t>(high));
        const int atHigh = player->chooseCard(n, own, other, deck);
        // States 0..67228 of the 134456 give a draw at or below one half.
        const double lowShare = (RandomStates / 2 + 1) / double(RandomStates);
        // A card chosen for both draws collects both shares, which sum to 1. Cards are matched by
        // value, so a duplicate in the hand would be given the same share twice.
        for (int i = 0; i < n; ++i)
            p[i] = (own[i] == atLow ? lowShare : 0) + (own[i] == atHigh ? 1 - lowShare : 0);
    }

  private:
    // Not owned: the player must outlive this policy, which calls it in every mix.
    Strategy* player;
    long low = -1, high = -1;
};

class ThinkPolicy : public DealPolicy {
  public:
    explicit ThinkPolicy(const ThinkVariant& variant) : variant(variant) {}
    bool readsValues() const override { return false; }
    void mix(int n, const int* own, const int* other, const int* deck, int, double* p) override {
        // A last card is forced, and the payoff matrix is only built for more than one card.
        if (n == 1) {
            p[0] = 1;
            return;
        }
        SavedSeed saved;
        // Ties met while solving are broken by draws, so the state must depend on the position
        // alone for equal positions to get equal mixes.
        setRandomSeed(seedOf(n, own, other, deck));
        double col[Suitsize];
        evaluatePosition(n, own, other, deck, variant, p, col);
    }

  private:
    // FNV-1a over the interleaving of the hands and the stakes, below 134456.
    static std::uint32_t seedOf(int n, const int* own, const int* other, const int* deck) {
        std::uint64_t h = 14695981039346656037ull;
        auto mixIn = [&](int x) { h = (h ^ static_cast<std::uint64_t>(x)) * 1099511628211ull; };
        int x = 0, y = 0;
        // Merges the two ascending hands into codes: 1 for an own card next, 2 for the other's, 3
        // for an equal pair. Own {2, 5} against {2, 7} gives 3, 1, 2, as does any pair of hands in
        // the same relative order.
        while (x < n || y < n) {
            if (y == n || (x < n && own[x] < other[y]))
                mixIn(1), ++x;
            else if (x == n || other[y] < own[x])
                mixIn(2), ++y;
            else
                mixIn(3), ++x, ++y;
        }
        // The offset keeps stakes of 0 and up apart from the merge codes 1 to 3.
        for (int i = 0; i < n; ++i) mixIn(deck[i] + 4);
        return static_cast<std::uint32_t>(h % RandomStates);
    }
    ThinkVariant variant;
};

class ExactPolicy : public DealPolicy {
  public:
    explicit ExactPolicy(DealObjective objective) : objective(objective) {}
    bool readsValues() const override { return false; }
    bool readsLead() const override { return objective == DealObjective::Win; }
    // A deal whose hands hold a card twice is played as the player plays it, by its lowest
    // card; one whose solution failed cannot be responded to.
    bool startDeal(const DealPosition& position) override {
        int stakes[Suitsize];
        std::copy(position.stakes, position.stakes + position.cards, stakes);
        stakes[0] += position.carry;
        DealStatus status;
        table =
            sharedDeal(objective, position.cards, stakes, position.second, position.first, &status);
        return status != DealStatus::Unsolvable;
    }
    void mix(int n, const int* own, const int* other, const int* deck, int lead,
             double* p) override {
        DealTurnSolution turn;
        if (table == nullptr || table->cards < n ||
            solveDealTurn(table.get(), n, own, other, deck[n - 1] - table->stakes[table->cards - n],
                          lead, &turn) != DealStatus::Solved) {
            for (int i = 0; i < n; ++i) p[i] = i == 0;  // as the player does: its lowest card
            return;
        }
        for (int i = 0; i < n; ++i) p[i] = turn.firstMix[i];
    }

  private:
    DealObjective objective;
    std::shared_ptr<DealTable> table;
};

}  // namespace

// A type that no cast matches, or a null player, leaves the policy empty. Only the stake matcher's
// policy keeps the pointer; the others copy what they need.
PlayerModel modelOf(Strategy* player) {
    PlayerModel model;
    if (dynamic_cast<RandomStrategy*>(player) != nullptr)
        model.policy = std::make_unique<RandomPolicy>();
    else if (dynamic_cast<MatchStrategy*>(player) != nullptr)
        model.policy = std::make_unique<OneDrawPolicy>(player);
    else if (auto* think = dynamic_cast<ThinkStrategy*>(player)) {
        model.policy = std::make_unique<ThinkPolicy>(think->variant);
        model.estimate = true;
    } else if (auto* exact = dynamic_cast<ExactStrategy*>(player))
        model.policy = std::make_unique<ExactPolicy>(exact->objectiveOf());
    return model;
}

}  // namespace tarn
