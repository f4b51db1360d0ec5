#include "exact/bestresponse.h"

#include <algorithm>
#include <vector>

#include "exact/handpattern.h"
#include "exact/statetable.h"

namespace tarn {

namespace {

constexpr int TiesShift = 52, LeadShift = 56, LeadBias = 128;
// Card c of the responder is bit c - 1 of a key by values, the policy's bit c + 25.
constexpr int OtherBit = 25;

struct Search {
    DealPolicy* policy;
    DealPolicy* first = nullptr;  // the first side's known play; null: it best-responds
    int cards;
    int stakes[Suitsize];  // with the starting carry in stakes[0]
    bool byValues, byLead;
    DealLevel memo[Suitsize + 1];  // the states solved, by cards left: the deal solver's tables
};

// A state's hands as a key: the cards as value bits when a policy reads values, else the
// pattern of the two hands (the responder first), with the position in it of each card.
struct Hands {
    std::uint64_t key;
    int ownAt[Suitsize], otherAt[Suitsize];
};

Hands handsOf(const Search& s, int n, const int* own, const int* other) {
    Hands h;
    h.key = 0;
    if (s.byValues) {
        for (int i = 0; i < n; ++i)
            h.key |=
                (std::uint64_t{1} << (own[i] - 1)) | (std::uint64_t{1} << (other[i] + OtherBit));
        return h;
    }
    int x = 0, y = 0, at = 0;
    while (x < n || y < n) {
        std::uint64_t symbol;
        if (y == n || (x < n && own[x] < other[y]))
            symbol = FirstOnly, h.ownAt[x++] = at;
        else if (x == n || other[y] < own[x])
            symbol = SecondOnly, h.otherAt[y++] = at;
        else
            symbol = Both, h.ownAt[x++] = at, h.otherAt[y++] = at;
        h.key |= symbol << (2 * at++);
    }
    return h;
}

// The hands' key after the responder plays its card i and the policy its card j, from the
// hands before: two value bits cleared, or the pattern with the two symbols changed.
std::uint64_t handsAfter(const Search& s, const Hands& h, const int* own, const int* other, int i,
                         int j) {
    if (s.byValues)
        return h.key & ~(std::uint64_t{1} << (own[i] - 1)) &
               ~(std::uint64_t{1} << (other[j] + OtherBit));
    return afterPlay(h.key, h.ownAt[i], h.otherAt[j]);
}

inline std::uint64_t stateKey(std::uint64_t hands, int ties, int lead) {
    return hands | (std::uint64_t(ties) << TiesShift) |
           (std::uint64_t(lead + LeadBias) << LeadShift);
}

void remove(const int* from, int n, int skip, int* to) {
    std::copy(from, from + skip, to);
    std::copy(from + skip + 1, from + n, to + skip);
}

// The class of each card of one side, as the index of its lowest card: the cards of a run
// that only this side holds (no card of the other side between) lead to the same states
// and play alike against every card, so what follows them is worked out once. By values
// every card is its own class.
void classesOf(const Search& s, int n, std::uint64_t pattern, const int* at, std::uint64_t own,
               int* cls) {
    if (s.byValues) {
        for (int i = 0; i < n; ++i) cls[i] = i;
        return;
    }
    for (int i = 0; i < n; ++i) {
        const bool joins = i > 0 && symbolAt(pattern, at[i]) == own && at[i - 1] == at[i] - 1 &&
                           symbolAt(pattern, at[i - 1]) == own;
        cls[i] = joins ? cls[i - 1] : i;
    }
}

// A state's turn as the responder meets it: the hands (n cards each, ascending) and their key,
// the ties before it, the responder's lead, the turn's stake, the policy's mix and the class
// of each of the policy's cards.
struct Turn {
    int n;
    const int* own;
    const int* other;
    Hands hands;
    int ties, lead, stake;
    double mix[Suitsize];
    int otherClass[Suitsize];
};

double respond(Search& s, int n, const int* own, const int* other, std::uint64_t handsKey, int ties,
               int lead, double* cardValues);

// What the responder's card i is worth against the policy's mix: what follows it and each
// class of the policy's cards (its first card with a share of the mix stands for it) is worked
// out once, each card's share added in order. Every child's slot is fetched first, so that the
// misses in the cache overlap.
double cardValue(Search& s, const Turn& t, int i) {
    const int n = t.n;
    double rest[Suitsize];
    std::uint64_t after[Suitsize];
    bool known[Suitsize] = {};
    if (n > 1)
        for (int j = 0; j < n; ++j) {
            if (t.mix[j] <= 0) continue;
            after[j] = handsAfter(s, t.hands, t.own, t.other, i, j);
            const int gain = t.own[i] > t.other[j] ? t.stake : t.own[i] < t.other[j] ? -t.stake : 0;
            prefetchSlot(s.memo[n - 1].slots, stateKey(after[j], gain == 0 ? t.ties + 1 : 0,
                                                       s.byLead ? t.lead + gain : 0));
        }
    int ownLeft[Suitsize], otherLeft[Suitsize];
    remove(t.own, n, i, ownLeft);
    double v = 0;
    for (int j = 0; j < n; ++j) {
        if (t.mix[j] <= 0) continue;
        const int gain = t.own[i] > t.other[j] ? t.stake : t.own[i] < t.other[j] ? -t.stake : 0;
        const int c = t.otherClass[j];
        if (!known[c]) {
            known[c] = true;
            rest[c] = 0;
            if (n > 1) {
                remove(t.other, n, j, otherLeft);
                rest[c] = respond(s, n - 1, ownLeft, otherLeft, after[j],
                                  gain == 0 ? t.ties + 1 : 0, t.lead + gain, nullptr);
            }
        }
        v += t.mix[j] * (gain + rest[c]);
    }
    return v;
}

// The responder's value from a state (hands ascending, n cards each, handsKey their key as
// handsOf makes it), ties before the turn and the responder's lead; cardValues, if set, gets
// each own card's value. A state is looked up by the key its parent made from its own;
// the positions of the cards are worked out only for a state solved.
double respond(Search& s, int n, const int* own, const int* other, std::uint64_t handsKey, int ties,
               int lead, double* cardValues) {
    const int turn = s.cards - n;
    const std::uint64_t key = stateKey(handsKey, ties, s.byLead ? lead : 0);
    DealLevel& memo = s.memo[n];
    if (cardValues == nullptr && !memo.slots.empty()) {
        const std::size_t slot = probe(memo.slots, key);
        if (memo.slots[slot].key == key) return memo.slots[slot].value;
    }
    Turn t;
    t.n = n;
    t.own = own;
    t.other = other;
    t.hands = handsOf(s, n, own, other);
    t.ties = ties;
    t.lead = lead;
    int carry = 0;
    for (int r = 1; r <= ties; ++r) carry += s.stakes[turn - r];
    int deck[Suitsize] = {};
    for (int i = 0; i < n; ++i) deck[i] = s.stakes[turn + n - 1 - i];
    deck[n - 1] += carry;
    double ownMix[Suitsize];
    s.policy->mix(n, other, own, deck, -lead, t.mix);
    if (s.first != nullptr) s.first->mix(n, own, other, deck, lead, ownMix);
    t.stake = deck[n - 1];
    int ownClass[Suitsize];
    classesOf(s, n, t.hands.key, t.hands.ownAt, FirstOnly, ownClass);
    classesOf(s, n, t.hands.key, t.hands.otherAt, SecondOnly, t.otherClass);
    double classValue[Suitsize];
    bool classDone[Suitsize] = {};
    double best = -1e300, expected = 0;
    for (int i = 0; i < n; ++i) {
        if (s.first != nullptr && ownMix[i] <= 0 && cardValues == nullptr) continue;
        const double v = classDone[ownClass[i]] ? classValue[ownClass[i]] : cardValue(s, t, i);
        classValue[ownClass[i]] = v;
        classDone[ownClass[i]] = true;
        if (cardValues != nullptr) cardValues[i] = v;
        best = std::max(best, v);
        if (s.first != nullptr) expected += ownMix[i] * v;
    }
    if (s.first != nullptr) best = expected;
    // The children are on lower levels: this level's table is as it was at the look-up.
    makeRoom(memo);
    memo.slots[probe(memo.slots, key)] = {key, best};
    ++memo.used;
    return best;
}

}  // namespace

// Sets the search up and runs it from the position; first null for the best response.
static DealStatus search(const DealPosition& position, DealPolicy* first, DealPolicy& policy,
                         double* value, double* cardValues) {
    const int n = position.cards;
    if (n < 1 || n > Suitsize || position.carry < 0) return DealStatus::BadPosition;
    int own[Suitsize], other[Suitsize], ownOrder[Suitsize];
    for (int i = 0; i < n; ++i) {
        if (position.stakes[i] < 1) return DealStatus::BadPosition;
        own[i] = position.first[i];
        other[i] = position.second[i];
        ownOrder[i] = i;
    }
    std::sort(ownOrder, ownOrder + n, [&](int a, int b) { return own[a] < own[b]; });
    std::sort(own, own + n);
    std::sort(other, other + n);
    for (int i = 1; i < n; ++i)
        if (own[i] == own[i - 1] || other[i] == other[i - 1]) return DealStatus::BadPosition;
    Search s;
    s.policy = &policy;
    s.first = first;
    s.cards = n;
    std::copy(position.stakes, position.stakes + n, s.stakes);
    s.stakes[0] += position.carry;
    s.byValues = policy.readsValues() || (first != nullptr && first->readsValues());
    s.byLead = policy.readsLead() || (first != nullptr && first->readsLead());
    if (s.byValues &&
        (own[0] < 1 || other[0] < 1 || own[n - 1] > PolicyMaxCard || other[n - 1] > PolicyMaxCard))
        return DealStatus::BadPosition;
    long long total = position.carry;
    for (int i = 0; i < n; ++i) total += position.stakes[i];
    if (s.byLead && total + (position.lead < 0 ? -position.lead : position.lead) > DealWinMaxTotal)
        return DealStatus::BadPosition;
    if (!policy.startDeal(position)) return DealStatus::Unsolvable;
    if (first != nullptr) {
        DealPosition mirrored = position;
        std::copy(position.second, position.second + n, mirrored.first);
        std::copy(position.first, position.first + n, mirrored.second);
        mirrored.lead = -position.lead;
        if (!first->startDeal(mirrored)) return DealStatus::Unsolvable;
    }
    double sorted[Suitsize];
    *value = respond(s, n, own, other, handsOf(s, n, own, other).key, 0, position.lead, sorted);
    if (cardValues != nullptr)
        for (int i = 0; i < n; ++i) cardValues[ownOrder[i]] = sorted[i];
    return DealStatus::Solved;
}

DealStatus bestResponse(const DealPosition& position, DealPolicy& policy, double* value,
                        double* cardValues) {
    return search(position, nullptr, policy, value, cardValues);
}

DealStatus expectedPoints(const DealPosition& position, DealPolicy& first, DealPolicy& second,
                          double* value) {
    return search(position, &first, second, value, nullptr);
}

}  // namespace tarn
