/*
 * Adds up point differences and match results and turns the totals into 95% intervals. Differences
 * keeps a count, a sum, a sum of squares and a histogram, so games are added one at a time and
 * runs merged without storing the games. addRunToPairs folds a run into its pair through
 * mergeDifferences.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>

#include "runs.h"

void addDifference(Differences& d, long long difference) {
    d.count++;
    d.sum += (double)difference;
    d.sumSquares += (double)difference * (double)difference;
    // Slot 0 stands for -91 and slot 182 for +91, so a difference of -5 goes to slot 86.
    if (difference < -MaxNormalDifference)
        d.below++;
    else if (difference > MaxNormalDifference)
        d.above++;
    else
        d.exact[difference + MaxNormalDifference]++;
}

void mergeDifferences(Differences& into, const Differences& other, bool flip) {
    into.count += other.count;
    into.sum += flip ? -other.sum : other.sum;
    into.sumSquares += other.sumSquares;
    const int last = 2 * MaxNormalDifference;
    // Flipping mirrors the slots: the other side's -5 in slot 86 lands in slot 96 as +5.
    for (int i = 0; i <= last; i++) into.exact[flip ? last - i : i] += other.exact[i];
    into.below += flip ? other.above : other.below;
    into.above += flip ? other.below : other.above;
}

Interval wilsonInterval(double wins, long long games) {
    if (games <= 0) return {0, 1};
    const double z = 1.96, z2 = z * z, n = (double)games;
    double p = wins / n;
    double denominator = 1 + z2 / n;
    double centre = (p + z2 / (2 * n)) / denominator;
    double half = z * std::sqrt(std::max(p * (1 - p), 0.0) / n + z2 / (4 * n * n)) / denominator;
    // Rounding could push a bound just past 0 or 1. With 0 wins in 10 games the interval is 0 to
    // about 0.28.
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
    // Rounding can leave a tiny negative variance, which must not reach the square root.
    double half = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    return {mean - half, mean + half};
}

void addRunToPairs(PairTable& table, const RunInfo& run) {
    if (run.games == 0) return;
    bool flip = false;
    auto found = table.index.find({run.nameA, run.nameB});
    if (found == table.index.end()) {
        found = table.index.find({run.nameB, run.nameA});
        flip = found != table.index.end();
    }
    if (found == table.index.end()) {
        // size() is read before push_back, so it is the position the new pair is about to take.
        found = table.index.insert({{run.nameA, run.nameB}, table.pairs.size()}).first;
        table.pairs.push_back(PairSummary());
        table.pairs.back().first = run.nameA;
        table.pairs.back().second = run.nameB;
    }
    PairSummary& pair = table.pairs[found->second];
    pair.games += run.games;
    pair.ties += run.ties;
    pair.wins += flip ? run.winsB : run.winsA;
    pair.losses += flip ? run.winsA : run.winsB;
    mergeDifferences(pair.differences, run.differences, flip);
}
