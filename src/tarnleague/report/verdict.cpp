#include "tarnleague/report/verdict.h"

#include <algorithm>

#include "base/table.h"
#include "base/text.h"
#include "game/random.h"

namespace tarn {

std::string prose(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); i++)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// What the figures of one shard rest on: its own game pairs, which are no sample of the
// league's.
static std::string shardBasisLine(const League& league, long long least, long long most,
                                  long long scheduled) {
    std::string pairs = scheduled == 1
                            ? counted(most, "game pair")
                            : format("%s game pairs per pair, %s in all",
                                     least == most ? format("%lld", most).c_str()
                                                   : format("%lld to %lld", least, most).c_str(),
                                     counted(gamePairs(league), "game pair").c_str());
    return format(
        "The figures are those of shard %d of %d alone: %s; --report over the "
        "directories of all %d shards gives the league's.",
        league.shard, league.shards, pairs.c_str(), league.shards);
}

// What the figures rest on: every start state, or a sample of them, or one shard.
static std::string figuresBasis(const League& league) {
    if (leagueIsExact(league))
        return format("The figures are exact: every pair played all %lld start states.",
                      (long long)RandomStates);
    long long least = -1, most = 0, scheduled = 0;
    bool enumerated = true;  // every game pair one of the enumeration's, taken in its order
    for (const PairResult& p : league.pairs) {
        if (!p.scheduled) continue;
        scheduled++;
        long long n = pairMoments(p.tally.counts).pairs;
        least = least < 0 ? n : std::min(least, n);
        most = std::max(most, n);
        enumerated = enumerated && p.enumeratedPairs == n;
    }
    if (league.shards > 0) return shardBasisLine(league, least, most, scheduled);
    // Part of a league of every start state (its other units missing) is no random sample.
    const char* basis = enumerated ? "part of the enumeration" : "a sample";
    const char* taken = enumerated ? ", taken in order, not at random" : "";
    if (scheduled == 1)
        return format("The figures rest on %s: %s of the %lld start states%s.", basis,
                      counted(most, "game pair").c_str(), (long long)RandomStates, taken);
    std::string each = least == most ? format("%lld", most) : format("%lld to %lld", least, most);
    return format(
        "The figures rest on %s: %s game pairs per pair, %s in all, of the %lld "
        "start states%s.",
        basis, each.c_str(), counted(gamePairs(league), "game pair").c_str(),
        (long long)RandomStates, taken);
}

// What the figures rest on: every start state, or a sample of them, or one shard; and a
// sample that could not be resampled says why.
static std::string basisLine(const League& league, const LeagueVerdict& verdict) {
    std::string line = figuresBasis(league);
    if (verdict.exact || verdict.resamples > 0 || league.shards > 0) return line;
    if (outcomesRecorded(league))
        return line + " They are not resampled: one start state has nothing to resample.";
    return line +
           " They are not resampled: these results do not keep each game pair (a league of "
           "every start state, or results of an older tarnleague).";
}

// A figure with decimals enough to be told from zero: the given count, more for a small one
// that would show as 0 (up to MostDecimals).
static const int MostDecimals = 8;
static int decimalsFor(double value, int decimals) {
    while (decimals < MostDecimals && value != 0 &&
           fixed(value, decimals).find_first_not_of("-0.") == std::string::npos)
        decimals++;
    return decimals;
}

// A lead with its interval in a sample: "0.16 (0.09 to 0.23)"; the value alone when exact.
static std::string leadText(const Lead& lead, int decimals, bool spread) {
    int d = decimalsFor(lead.value, decimals);
    std::string text = fixed(lead.value, d);
    if (spread)
        text += " (" + fixed(lead.bounds.low, d) + " to " + fixed(lead.bounds.high, d) + ")";
    return text;
}

// The players' names in the order given.
static std::vector<std::string> namesOf(const League& league, const std::vector<int>& players) {
    std::vector<std::string> names;
    for (int p : players) names.push_back(league.players[p]);
    return names;
}

// How an aim's lead reads: "0.16 points a game ahead of t001".
static std::string aheadOf(const League& league, bool points, const AimVerdict& v, bool spread) {
    return leadText(v.lead, points ? 2 : 1, spread) +
           (points ? " points a game ahead of " : " percentage points of score ahead of ") +
           league.players[v.over];
}

// The verdict line of one aim of a round robin or a league of two players: the strongest, or
// the players level or not told apart, and the lead over the best of the rest.
static std::string aimLine(const League& league, const LeagueVerdict& verdict, bool points,
                           const AimVerdict& v) {
    bool two = league.players.size() == 2, spread = verdict.resamples > 0;
    std::string line = std::string(two ? "Stronger" : "Strongest") +
                       (points ? " on points" : " on score, the chance of winning") +
                       (verdict.exact || spread ? ": " : ", without intervals: ");
    if (!v.named() && !spread) {
        line += std::string(two ? "neither" : "none alone") + ": " +
                prose(namesOf(league, v.level)) + " are level";
        if (v.over >= 0) line += ", " + aheadOf(league, points, v, false);
        return line + ".";
    }
    bool marginOnly = v.level.size() == 2 && v.share[v.top] >= NamedShare &&
                      std::find(v.level.begin(), v.level.end(), v.over) != v.level.end();
    if (!v.named() && marginOnly)
        return line + "cannot tell " + prose(namesOf(league, v.level)) +
               " apart: " + league.players[v.top] + " is the " + (two ? "stronger" : "strongest") +
               " in " + fixed(100 * v.share[v.top], 1) + "% of " +
               counted(verdict.resamples, "resample") + ", but only " +
               aheadOf(league, points, v, true) + ".";
    if (!v.named()) {
        std::vector<std::string> shares;
        for (int p : v.level) shares.push_back(fixed(100 * v.share[p], 1) + "%");
        return line + "cannot tell " + prose(namesOf(league, v.level)) + " apart (the " +
               (two ? "stronger" : "strongest") + " in " + prose(shares) + " of " +
               counted(verdict.resamples, "resample") + ").";
    }
    line += league.players[v.top];
    std::string mixture =
        "in the mixture that nobody beats with " + prose(namesOf(league, v.partners));
    if (spread) {
        if (!v.partners.empty()) line += " (" + mixture + ")";
        line += ", in " + fixed(100 * v.share[v.top], 1) + "% of " +
                counted(verdict.resamples, "resample");
    } else if (!v.partners.empty()) {
        line += ", " + mixture;
    } else if (!two) {
        line += ", whom nobody beats";
    }
    if (v.over >= 0) line += (two && !spread ? ", " : "; ") + aheadOf(league, points, v, spread);
    return line + ".";
}

// The verdict lines of a round robin or a league of two players, one for each aim.
static std::vector<std::string> equilibriumVerdict(const League& league, const Rankings& r,
                                                   const LeagueVerdict& v) {
    if (!r.complete) return {"No equilibrium yet: not every pair has played."};
    std::vector<std::string> lines;
    if (v.points.solved) lines.push_back(aimLine(league, v, true, v.points));
    if (v.score.solved) lines.push_back(aimLine(league, v, false, v.score));
    if (lines.empty())
        lines.push_back("No equilibrium: the table of this league cannot be solved here.");
    bool part = v.points.solved && v.score.solved && v.points.top != v.score.top;
    if (part)
        lines.push_back(
            "Points and score part ways: the first equilibrium table below answers on points; "
            "the second, and the standings' Elo and score %, on score.");
    return lines;
}

// Whom a challenger beats, loses to and is level with on one aim, as a clause: "it beats a
// and b and is level with c".
static std::string challengerClause(const League& league, const std::vector<Standing>& order,
                                    const ChallengerVerdict& c) {
    std::vector<std::string> beats, loses, level;
    for (const Standing& s : order) {
        if (s.player == 0 || headToHead(league, 0, s.player).games == 0) continue;
        const Bounds& b = c.against[s.player].bounds;
        (b.low > 0 ? beats : b.high < 0 ? loses : level).push_back(league.players[s.player]);
    }
    std::vector<std::string> parts;
    if (!beats.empty()) parts.push_back("beats " + prose(beats));
    if (!loses.empty()) parts.push_back("loses to " + prose(loses));
    if (!level.empty()) parts.push_back("is level with " + prose(level));
    return "it " + prose(parts);
}

// The verdict of a gauntlet: the challenger's result against all its opponents on each aim,
// and whom it beats.
static std::vector<std::string> gauntletVerdict(const League& league,
                                                const std::vector<Standing>& order,
                                                const LeagueVerdict& v) {
    Tally all;
    for (const Standing& s : order)
        if (s.player == 0) all = s.tally;
    if (all.games == 0) return {"No games yet."};
    bool spread = v.resamples > 0;
    std::string against = " against " + counted((long long)league.players.size() - 1, "opponent");
    std::string by = spread ? ", by the 95% intervals of " + counted(v.resamples, "resample") : "";
    Lead score = v.challengerScore.overall;
    score.value += 50, score.bounds.low += 50, score.bounds.high += 50;
    return {"Challenger " + league.players[0] + " on points: " +
                leadText(v.challengerPoints.overall, 2, spread) + " points a game" + against +
                "; " + challengerClause(league, order, v.challengerPoints) + by + ".",
            "Challenger " + league.players[0] +
                " on score, the chance of winning: " + leadText(score, 1, spread) + "%" + against +
                "; " + challengerClause(league, order, v.challengerScore) + by + "."};
}

// The warning of a cycle, "" when there is none.
static std::string cycleWarning(const League& league, const Rankings& r) {
    if (r.cycle.empty()) return "";
    std::string line = leagueIsExact(league) ? "Warning: the results hold a cycle: "
                                             : "Warning: the results hold a cycle beyond their "
                                               "intervals: ";
    for (size_t k = 0; k < r.cycle.size(); k++) {
        int a = r.cycle[k], b = r.cycle[(k + 1) % r.cycle.size()];
        double score = 0;
        beatsBeyondInterval(league, a, b, score);
        line += (k > 0 ? ", " : "") + league.players[a] + " beats " + league.players[b] + " (" +
                fixed(100 * score, 1) + "%)";
    }
    if (r.threeCycles > 1) line += format("; %d cycles of three players in all", r.threeCycles);
    return line + ".";
}

void printVerdict(const League& league, const std::vector<Standing>& order, const Rankings& r,
                  const LeagueVerdict& verdict, std::FILE* out) {
    std::vector<std::string> lines = leagueIsGauntlet(league)
                                         ? gauntletVerdict(league, order, verdict)
                                         : equilibriumVerdict(league, r, verdict);
    lines.push_back(basisLine(league, verdict));
    if (league.players.size() > 2 && !leagueIsGauntlet(league))
        lines.push_back(cycleWarning(league, r));
    for (const std::string& line : lines)
        if (!line.empty()) std::fprintf(out, "%s\n", line.c_str());
    std::fputs("\n", out);
}

}  // namespace tarn
