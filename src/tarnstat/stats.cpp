#include "tarnstat/stats.h"

#include <algorithm>
#include <cmath>

#include "players/registry.h"

namespace tarn {

void addDifference(Differences& d, long long difference) {
    d.count++;
    d.sum += (double)difference;
    // Squared as doubles, so a large difference cannot overflow an integer.
    d.sumSquares += (double)difference * (double)difference;
    // Differences within the range go to exact, shifted by 91: -91 lands at index 0, a tie at 91
    // and 91 at 182. Those beyond it are only counted by side.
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
    // Taken as the remainder, which covers the lower half of exact and below together.
    o.losses = d.count - o.wins - o.ties;
    return o;
}

Interval wilsonInterval(double wins, long long games) {
    // With no games the rate could be anything, and the division by n has to be avoided.
    if (games <= 0) return {0, 1};
    const double z = 1.96, z2 = z * z, n = (double)games;
    // Four wins and two ties out of ten come in as 5, so p is 0.5 and the interval is about 0.237
    // to 0.763.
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
    // The variance divides by n - 1, so a single game gives just its own difference as both ends.
    if (d.count < 2) return {mean, mean};
    double n = (double)d.count;
    // For differences 3 and 5 this is (34 - 64 / 2) / 1 = 2, and the interval is 4 +- 1.96.
    // Rounding can take it slightly below 0 when all differences are equal, hence the max before
    // the root.
    double variance = (d.sumSquares - d.sum * d.sum / n) / (n - 1);
    double half = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    return {mean - half, mean + half};
}

// ---------------------------------------------------------------- distinct games

// Doubles the places (16 at first) and puts every hash held into its new place.
static void growGames(GameSet& set) {
    std::vector<std::uint64_t> old;
    old.swap(set.places);
    set.places.assign(old.empty() ? 16 : 2 * old.size(), 0);
    // The size starts at 16 and doubles, so it stays a power of two and size - 1 works as a mask.
    size_t mask = set.places.size() - 1;
    for (std::uint64_t hash : old) {
        if (hash == 0) continue;
        // A place depends on the mask, so each hash is placed anew. The hashes held are all
        // different, so looking for an empty place is enough.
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
    // Grows before the search, so an empty place remains and the loop below ends. Sixteen places
    // take eight hashes; the ninth doubles them to 32. An empty set gets its first 16 here.
    if (2 * (set.size + 1) > set.places.size()) growGames(set);  // at most half full
    size_t mask = set.places.size() - 1;
    size_t at = (size_t)(hash >> 7) & mask;
    for (; set.places[at] != 0; at = (at + 1) & mask)
        if (set.places[at] == hash) return false;
    set.places[at] = hash;
    set.size++;
    return true;
}

// A table no larger than this many times the hashes it held is emptied in place for the
// next run, which is then spared its growing again; a larger one is given back.
constexpr size_t KeptPlacesPerHash = 64;

void clearGames(GameSet& set) {
    if (set.places.size() <= KeptPlacesPerHash * (set.size + 16))
        std::fill(set.places.begin(), set.places.end(), 0);
    else
        std::vector<std::uint64_t>().swap(set.places);
    set.size = 0;
    set.zeroHeld = false;
}

std::uint64_t startStateKey(std::uint32_t state) {
    return mixHash(0x57a7e00000000000ull, state);
}

std::uint64_t occurrenceKey(std::uint64_t hash, long long n) {
    return n == 0 ? hash : mixHash(hash, (std::uint64_t)n);
}

// ---------------------------------------------------------------- pairs

// A key seen from the other seat: the same game with the names the other way round is
// another game.
// Inserts the hashes in order, as insertGame one by one does, and calls added(i) for each
// one that was new. A pair's set outgrows the caches: the place of the hash a few ahead is
// fetched while one is inserted, the set first grown to hold them all.
template <typename Added>
static void insertAll(GameSet& set, const std::vector<std::uint64_t>& hashes, Added added) {
    const size_t ahead = 8;
    while (2 * (set.size + hashes.size()) > set.places.size()) growGames(set);
    const size_t mask = set.places.size() - 1;
    for (size_t i = 0; i < hashes.size(); i++) {
        if (i + ahead < hashes.size())
            __builtin_prefetch(&set.places[(size_t)(hashes[i + ahead] >> 7) & mask]);
        if (insertGame(set, hashes[i])) added(i);
    }
}

static std::uint64_t otherSeat(std::uint64_t key) {
    return mixHash(key, 0x5ea7b00000000000ull);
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
    std::vector<std::uint64_t> keys;
    for (const CountedGame& g : run.counted) keys.push_back(flip ? otherSeat(g.key) : g.key);
    insertAll(pair.seen, keys, [&](size_t i) {
        const CountedGame& g = run.counted[i];
        addDifference(pair.differences, flip ? -g.difference : g.difference);
    });
    keys.clear();
    for (const DistinctGame& g : run.moves) keys.push_back(flip ? otherSeat(g.hashA) : g.hashA);
    insertAll(pair.movesSeen, keys, [](size_t) {});
}

}  // namespace tarn
