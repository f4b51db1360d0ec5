#include "exact/bestresponse.h"

#include <algorithm>
#include <unordered_map>

namespace tarn {

namespace {

struct Search {
    DealPolicy* policy;
    DealPolicy* first = nullptr;  // the first side's known play; null: it best-responds
    int cards;
    int stakes[Suitsize];  // with the starting carry in stakes[0]
    bool byValues, byLead;
    std::unordered_map<std::uint64_t, double> memo;
};

// The key of a state: the cards both hold (as value bits when the policy reads values, else
// cards 1..26, as the interleaving, two bits a value from the lowest up: 1 the responder's only, 2
// the policy's only, 3 both), the ties before the turn and the lead.
std::uint64_t keyOf(const Search& s, int n, const int* own, const int* other, int ties, int lead) {
    std::uint64_t hands = 0;
    if (s.byValues) {
        for (int i = 0; i < n; ++i)
            hands |= (std::uint64_t{1} << (own[i] - 1)) | (std::uint64_t{1} << (other[i] + 25));
        return hands | (std::uint64_t(ties) << 52) | (std::uint64_t(lead + 128) << 56);
    }
    int x = 0, y = 0, at = 0;
    while (x < n || y < n) {
        std::uint64_t symbol;
        if (y == n || (x < n && own[x] < other[y]))
            symbol = 1, ++x;
        else if (x == n || other[y] < own[x])
            symbol = 2, ++y;
        else
            symbol = 3, ++x, ++y;
        hands |= symbol << (2 * at++);
    }
    return hands | (std::uint64_t(ties) << 52) | (std::uint64_t(lead + 128) << 56);
}

void remove(const int* from, int n, int skip, int* to) {
    std::copy(from, from + skip, to);
    std::copy(from + skip + 1, from + n, to + skip);
}

// The responder's value from a state (hands ascending, n cards each), ties before the turn
// and the responder's lead; cardValues, if set, gets each own card's value.
double respond(Search& s, int n, const int* own, const int* other, int ties, int lead,
               double* cardValues) {
    const int turn = s.cards - n;
    int carry = 0;
    for (int r = 1; r <= ties; ++r) carry += s.stakes[turn - r];
    const std::uint64_t key = keyOf(s, n, own, other, ties, s.byLead ? lead : 0);
    if (cardValues == nullptr) {
        const auto found = s.memo.find(key);
        if (found != s.memo.end()) return found->second;
    }
    int deck[Suitsize] = {};
    for (int i = 0; i < n; ++i) deck[i] = s.stakes[turn + n - 1 - i];
    deck[n - 1] += carry;
    double mix[Suitsize], ownMix[Suitsize];
    s.policy->mix(n, other, own, deck, -lead, mix);
    if (s.first != nullptr) s.first->mix(n, own, other, deck, lead, ownMix);
    const int stake = deck[n - 1];
    double best = -1e300, expected = 0;
    int ownLeft[Suitsize], otherLeft[Suitsize];
    for (int i = 0; i < n; ++i) {
        double v = 0;
        if (s.first != nullptr && ownMix[i] <= 0 && cardValues == nullptr) continue;
        remove(own, n, i, ownLeft);
        for (int j = 0; j < n; ++j) {
            if (mix[j] <= 0) continue;
            const int gain = own[i] > other[j] ? stake : own[i] < other[j] ? -stake : 0;
            double rest = 0;
            if (n > 1) {
                remove(other, n, j, otherLeft);
                rest = respond(s, n - 1, ownLeft, otherLeft, gain == 0 ? ties + 1 : 0, lead + gain,
                               nullptr);
            }
            v += mix[j] * (gain + rest);
        }
        if (cardValues != nullptr) cardValues[i] = v;
        best = std::max(best, v);
        if (s.first != nullptr) expected += ownMix[i] * v;
    }
    if (s.first != nullptr) best = expected;
    s.memo[key] = best;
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
    if (s.byValues && (own[0] < 1 || other[0] < 1 || own[n - 1] > 26 || other[n - 1] > 26))
        return DealStatus::BadPosition;
    long long total = position.carry;
    for (int i = 0; i < n; ++i) total += position.stakes[i];
    if (s.byLead && total + (position.lead < 0 ? -position.lead : position.lead) > 127)
        return DealStatus::BadPosition;
    policy.startDeal(position);
    if (first != nullptr) {
        DealPosition mirrored = position;
        std::copy(position.second, position.second + n, mirrored.first);
        std::copy(position.first, position.first + n, mirrored.second);
        mirrored.lead = -position.lead;
        first->startDeal(mirrored);
    }
    double sorted[Suitsize];
    *value = respond(s, n, own, other, 0, position.lead, sorted);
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
