/*
 * Writes a finished unit's result as text, reads it back with checks against itself and the plan,
 * and gathers results into a league or a sequential test. Reading ends by formatting the parsed
 * result again and comparing the texts, so formatResult defines the one accepted spelling, and a
 * change to its lines needs the same change in the readers. The unit index in a result gives its
 * place in the test's order and the numbers of its start states.
 */
#include "tarnleague/plan/unitresult.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/checksum.h"
#include "base/text.h"

namespace tarn {

// The result's forfeits line, "" when no game was forfeited: the first side's games lost by
// forfeit by kind, then the second side's.
static std::string forfeitsLine(const Tally& t) {
    std::string counts;
    long long any = 0;
    for (int side = 0; side < 2; side++)
        for (int k = 0; k < ForfeitKinds; k++) {
            long long n = side == 0 ? t.forfeits[k] : t.otherForfeits[k];
            counts += format(" %lld", n);
            any += n;
        }
    // A line of zeros is not written, so a text that holds one fails parseResult's comparison.
    return any > 0 ? "forfeits" + counts + "\n" : "";
}

bool keepsOutcomes(const LeaguePlan& plan) {
    return plan.choice != StateChoice::All;
}

// The lines of a result's game pairs, "" for none.
static std::string outcomeLines(const std::vector<PairOutcome>& outcomes) {
    if (outcomes.empty()) return "";
    // Half points 4 and 2 with differences 10 and -3 give the lines "half_points 42" and
    // "pair_diffs 10 -3". One character a pair works because half points stay within 0 to 4.
    std::string points = "half_points ", diffs = "pair_diffs";
    for (const PairOutcome& o : outcomes) {
        points += (char)('0' + o.halfPoints);
        diffs += format(" %d", o.diff);
    }
    return points + "\n" + diffs + "\n";
}

std::string formatResult(const UnitResult& r) {
    const Tally& t = r.tally;
    std::string log = r.log.name.empty() ? std::string("none")
                                         : format("%s %lld ", r.log.name.c_str(), r.log.bytes) +
                                               hex16(r.log.checksum);
    return format(
               "tarnleague result 2\nleague %s\nunit %lld\npair %d %d\nstates %lld\ncounts "
               "%lld %lld %lld %lld %lld\ngames %lld\nwins %lld\nties %lld\nlosses %lld\n"
               "sum_diff %lld\nsum_pair_diff_squares %lld\n",
               r.league.c_str(), r.unit, r.first, r.second, r.states, t.counts[0], t.counts[1],
               t.counts[2], t.counts[3], t.counts[4], t.games, t.wins, t.ties, t.losses, t.sumDiff,
               t.sumPairDiffSquares) +
           forfeitsLine(t) + outcomeLines(r.outcomes) + "log " + log + "\n";
}

// Reads a forfeits line at text, moving text past it; true when there is none.
static bool readForfeits(const char*& text, Tally& t) {
    if (std::strncmp(text, "forfeits ", 9) != 0) return true;
    text += 8;
    for (int side = 0; side < 2; side++)
        for (int k = 0; k < ForfeitKinds; k++) {
            int chars = 0;
            long long& n = side == 0 ? t.forfeits[k] : t.otherForfeits[k];
            // n refers into the tally itself, so a failed read can leave it partly filled; %n
            // tells how far to move for the next number.
            if (std::sscanf(text, " %lld%n", &n, &chars) != 1 || n < 0) return false;
            text += chars;
        }
    if (*text != '\n') return false;
    text++;
    return true;
}

// Reads the game pairs' lines at text, where there are any; false when they are there but
// damaged. at moves past them.
static bool readOutcomeLines(const char*& at, std::vector<PairOutcome>& outcomes) {
    // Without these lines outcomes stays empty, which outcomesAddUp accepts.
    if (std::strncmp(at, "half_points ", 12) != 0) return true;
    at += 12;
    for (; *at >= '0' && *at <= '4'; at++) {
        PairOutcome o;
        o.halfPoints = (signed char)(*at - '0');
        outcomes.push_back(o);
    }
    // The digits end at the first character outside 0 to 4, so a 5 among them fails here. Their
    // number fixes how many differences must follow.
    if (std::strncmp(at, "\npair_diffs", 11) != 0) return false;
    at += 11;
    for (PairOutcome& o : outcomes) {
        char* end = nullptr;
        if (*at != ' ') return false;
        long d = std::strtol(at + 1, &end, 10);
        // The range is tested before the value is narrowed to short. A number too large for long
        // comes back from strtol as the limit of long and fails here too.
        if (end == at + 1 || d < -Suitsize * (Suitsize + 1) || d > Suitsize * (Suitsize + 1))
            return false;
        o.diff = (short)d;
        at = end;
    }
    if (*at++ != '\n') return false;
    return true;
}

// Reads the numbers of a result's lines in their order; false when one is missing.
static bool readResultLines(const std::string& text, UnitResult& r) {
    Tally& t = r.tally;
    // Each buffer has one character more than its width in the scan formats, for the terminating
    // null.
    char key[17] = "", name[64] = "", sum[17] = "";
    int chars = 0;
    int got = std::sscanf(
        text.c_str(),
        "tarnleague result 2\nleague %16[0-9a-f]\nunit %lld\npair %d %d\nstates %lld\ncounts "
        "%lld %lld %lld %lld %lld\ngames %lld\nwins %lld\nties %lld\nlosses %lld\nsum_diff "
        "%lld\nsum_pair_diff_squares %lld\n%n",
        key, &r.unit, &r.first, &r.second, &r.states, &t.counts[0], &t.counts[1], &t.counts[2],
        &t.counts[3], &t.counts[4], &t.games, &t.wins, &t.ties, &t.losses, &t.sumDiff,
        &t.sumPairDiffSquares, &chars);
    // chars is set only if the scan got through the last fixed line, and the length test is needed
    // because %16[...] also takes a shorter key.
    if (got != 16 || chars <= 0 || std::strlen(key) != 16) return false;
    r.league = key;
    const char* rest = text.c_str() + chars;
    chars = 0;
    // The optional lines are read in the order formatResult writes them; each reader leaves rest
    // where it was when its lines are absent.
    if (!readForfeits(rest, t) || !readOutcomeLines(rest, r.outcomes) ||
        std::sscanf(rest, "log %63s%n", name, &chars) != 1 || chars <= 0)
        return false;
    if (std::strcmp(name, "none") == 0) return true;
    r.log.name = name;
    unsigned long long checksum = 0;
    got = std::sscanf(rest + chars, " %lld %16[0-9a-f]", &r.log.bytes, sum);
    if (got != 2) return false;
    // At most 16 hex digits were read, so the value fits 64 bits.
    checksum = std::strtoull(sum, nullptr, 16);
    r.log.checksum = checksum;
    return true;
}

// Whether the game pairs of a result add up to its tally.
static bool outcomesAddUp(const UnitResult& r) {
    if (r.outcomes.empty()) return true;
    // There must be one outcome for each start state, since addResult derives state numbers from
    // their positions.
    if ((long long)r.outcomes.size() != r.states) return false;
    Tally sum;
    for (const PairOutcome& o : r.outcomes) {
        sum.counts[o.halfPoints]++;
        sum.sumDiff += o.diff;
        sum.sumPairDiffSquares += (long long)o.diff * o.diff;
    }
    for (int k = 0; k < PairOutcomes; k++)
        if (sum.counts[k] != r.tally.counts[k]) return false;
    return sum.sumDiff == r.tally.sumDiff && sum.sumPairDiffSquares == r.tally.sumPairDiffSquares;
}

// Checks the file against itself first (Damaged) and only then against the plan (Foreign). The
// result is overwritten whatever the outcome, so use it only on Ok.
ResultRead parseResult(const std::string& text, const LeaguePlan& plan, long long unit,
                       UnitResult& result) {
    result = UnitResult();
    // Formatting again catches what the scans let through, such as extra blanks, leading zeros or
    // text after the log line.
    if (!readResultLines(text, result) || formatResult(result) != text) return ResultRead::Damaged;
    const Tally& t = result.tally;
    long long pairs = 0;
    for (long long c : t.counts) pairs += c;
    // Each start state is played twice: counts 1 0 2 0 1 make 4 pairs, which need 4 states and 8
    // games, with wins, ties and losses adding up to 8.
    if (pairs != result.states || t.games != 2 * pairs || t.wins + t.ties + t.losses != t.games ||
        forfeitCount(t) + forfeitCount(flipTally(t)) > t.games || !outcomesAddUp(result))
        return ResultRead::Damaged;
    Unit u = planUnit(plan, unit);
    PlayerPair pair = planPairs(plan)[(size_t)u.pair];
    bool ours = result.league == unitLeagueKey(plan, unit) && result.unit == unit &&
                result.first == pair.first && result.second == pair.second &&
                result.states == u.states;
    return ours ? ResultRead::Ok : ResultRead::Foreign;
}

SprtProgress sprtProgress(const LeaguePlan& plan, const std::vector<const UnitResult*>& byUnit) {
    SprtProgress p;
    const SprtBounds& b = plan.sprt;
    // Gives the result for no games, so that it is set even when unit 0 is unfinished.
    p.result = sprt(p.counts, b.elo0, b.elo1, b.alpha, b.beta);
    for (const UnitResult* r : byUnit) {
        // Stops at the first gap even if later units are finished, so the verdict does not depend
        // on the order in which units finish. With units 0, 1 and 3 done, units is 2 and both
        // flags stay false.
        if (r == nullptr) return p;
        for (int k = 0; k < PairOutcomes; k++) p.counts[k] += r->tally.counts[k];
        p.units++;
        p.result = sprt(p.counts, b.elo0, b.elo1, b.alpha, b.beta);
        if (p.result.verdict != SprtVerdict::Continue) {
            p.decided = true;
            return p;
        }
    }
    p.exhausted = true;
    return p;
}

// The pointers refer to elements of results, which must outlive them and not be reallocated. Units
// outside the plan are skipped, and of two results for one unit the later stands.
std::vector<const UnitResult*> resultsByUnit(const LeaguePlan& plan,
                                             const std::vector<UnitResult>& results) {
    std::vector<const UnitResult*> byUnit((size_t)unitCount(plan), nullptr);
    for (const UnitResult& r : results)
        if (r.unit >= 0 && r.unit < (long long)byUnit.size()) byUnit[(size_t)r.unit] = &r;
    return byUnit;
}

League emptyLeague(const LeaguePlan& plan) {
    League league;
    startLeague(league, plan.players, plan.cards);
    league.resampleSeed = plan.seed;
    // In a gauntlet only the pairs whose first side is player 0 are scheduled.
    for (PairResult& pair : league.pairs) pair.scheduled = !plan.gauntlet || pair.first == 0;
    return league;
}

// No record is kept of the units added, so each result must be passed once.
void addResult(League& league, const LeaguePlan& plan, const UnitResult& result) {
    bool flipped = false;
    PairResult* pair = findPair(league, result.first, result.second, flipped);
    // A tally is seen from the pair's first side, so a result with the sides the other way round
    // is ignored, as is one for an unknown pair.
    if (pair == nullptr || flipped) return;
    addTally(pair->tally, result.tally);
    if (plan.choice == StateChoice::All) pair->enumeratedPairs += result.states;
    // Outcomes follow the order of the start states: if the unit begins at state 40, its third
    // outcome belongs to state 42.
    long long first = planUnit(plan, result.unit).firstState;
    for (size_t i = 0; i < result.outcomes.size(); i++)
        recordOutcome(*pair, first + (long long)i, result.outcomes[i]);
}

}  // namespace tarn
