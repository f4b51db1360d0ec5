#include "tarnstat/stats.h"

#include <algorithm>
#include <cmath>

#include "players/registry.h"

namespace tarn {

void addDifference(Differences& d, long long difference) {
    d.count++;
    d.sum += (double)difference;
    d.sumSquares += (double)difference * (double)difference;
    if (difference < -MaxNormalDifference)
        d.below++;
    else if (difference > MaxNormalDifference)
        d.above++;
    else
        d.exact[difference + MaxNormalDifference]++;
}

Outcomes outcomesOf(const Differences& d) {
    Outcomes o;
    o.ties = d.exact[MaxNormalDifference];
    o.wins = d.above;
    for (int i = MaxNormalDifference + 1; i <= 2 * MaxNormalDifference; i++) o.wins += d.exact[i];
    o.losses = d.count - o.wins - o.ties;
    return o;
}

Interval wilsonInterval(double wins, long long games) {
    if (games <= 0) return {0, 1};
    const double z = 1.96, z2 = z * z, n = (double)games;
    double p = wins / n;
    double denominator = 1 + z2 / n;
    double centre = (p + z2 / (2 * n)) / denominator;
    double half = z * std::sqrt(std::max(p * (1 - p), 0.0) / n + z2 / (4 * n * n)) / denominator;
    return {std::max(centre - half, 0.0), std::min(centre + half, 1.0)};
}

double meanDifference(const Differences& d) {
    return d.count > 0 ? d.sum / (double)d.count : 0;
}

Interval meanInterval(const Differences& d) {
    double mean = meanDifference(d);
    if (d.count < 2) return {mean, mean};
    double n = (double)d.count;
    double variance = (d.sumSquares - d.sum * d.sum / n) / (n - 1);
    double half = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    return {mean - half, mean + half};
}

// ---------------------------------------------------------------- distinct games

// One step of the hash for a move: a multiply and a shift, each a bijection of 64 bits, so
// that different states stay different; finish mixes thoroughly.
static std::uint64_t step(std::uint64_t state, std::uint64_t word) {
    std::uint64_t x = (state ^ word) * 0x9e3779b97f4a7c15ull;
    return x ^ (x >> 29);
}

// The finaliser of splitmix64 over the state and a last word: every bit of either reaches
// every bit of the result.
static std::uint64_t mix(std::uint64_t state, std::uint64_t word) {
    std::uint64_t x = state ^ word;
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

static std::uint64_t pack(int first, int second) {
    return (std::uint64_t)(std::uint32_t)first << 32 | (std::uint32_t)second;
}

void GameHash::addMove(int cardA, int cardB) {
    sideA = step(sideA, pack(cardA, cardB));
    sideB = step(sideB, pack(cardB, cardA));
}

void GameHash::finish(int scoreA, int scoreB, std::uint64_t& hashA, std::uint64_t& hashB) {
    const std::uint64_t scoreTag = 0x5c0e5c0e00000000ull;  // a score is no move
    hashA = mix(mix(sideA, scoreTag), pack(scoreA, scoreB));
    hashB = mix(mix(sideB, scoreTag), pack(scoreB, scoreA));
    sideA = sideB = 0;
}

// Doubles the places (16 at first) and puts every hash held into its new place.
static void growGames(GameSet& set) {
    std::vector<std::uint64_t> old;
    old.swap(set.places);
    set.places.assign(old.empty() ? 16 : 2 * old.size(), 0);
    size_t mask = set.places.size() - 1;
    for (std::uint64_t hash : old) {
        if (hash == 0) continue;
        size_t at = (size_t)(hash >> 7) & mask;
        while (set.places[at] != 0) at = (at + 1) & mask;
        set.places[at] = hash;
    }
}

bool insertGame(GameSet& set, std::uint64_t hash) {
    if (hash == 0) {
        if (set.zeroHeld) return false;
        set.size++;
        return set.zeroHeld = true;
    }
    if (2 * (set.size + 1) > set.places.size()) growGames(set);  // at most half full
    size_t mask = set.places.size() - 1;
    size_t at = (size_t)(hash >> 7) & mask;
    for (; set.places[at] != 0; at = (at + 1) & mask)
        if (set.places[at] == hash) return false;
    set.places[at] = hash;
    set.size++;
    return true;
}

void clearGames(GameSet& set) {
    set.places.clear();
    set.size = 0;
    set.zeroHeld = false;
}

std::uint64_t startStateKey(std::uint32_t state) {
    return mix(0x57a7e00000000000ull, state);
}

std::uint64_t occurrenceKey(std::uint64_t hash, long long n) {
    return n == 0 ? hash : mix(hash, (std::uint64_t)n);
}

// ---------------------------------------------------------------- pairs

// A key seen from the other seat: the same game with the names the other way round is
// another game.
static std::uint64_t otherSeat(std::uint64_t key) {
    return mix(key, 0x5ea7b00000000000ull);
}

void addRunToPairs(PairTable& table, const RunGames& run) {
    if (run.games == 0) return;
    std::string a = canonicalName(run.nameA), b = canonicalName(run.nameB);
    bool flip = false;
    auto found = table.index.find({a, b, run.cards});
    if (found == table.index.end()) {
        found = table.index.find({b, a, run.cards});
        flip = found != table.index.end();
    }
    if (found == table.index.end()) {
        found = table.index.insert({{a, b, run.cards}, table.pairs.size()}).first;
        table.pairs.push_back(PairSummary());
        table.pairs.back().first = a;
        table.pairs.back().second = b;
        table.pairs.back().cards = run.cards;
    }
    PairSummary& pair = table.pairs[found->second];
    pair.games += run.games;
    for (const CountedGame& g : run.counted)
        if (insertGame(pair.seen, flip ? otherSeat(g.key) : g.key))
            addDifference(pair.differences, flip ? -g.difference : g.difference);
    for (const DistinctGame& g : run.moves)
        insertGame(pair.movesSeen, flip ? otherSeat(g.hashA) : g.hashA);
}

}  // namespace tarn
