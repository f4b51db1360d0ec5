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
static std::string basisLine(const League& league) {
    if (leagueIsExact(league))
        return format("The figures are exact: every pair played all %lld start states.",
                      (long long)RandomStates);
    long long least = -1, most = 0, scheduled = 0;
    for (const PairResult& p : league.pairs) {
        if (!p.scheduled) continue;
        scheduled++;
        long long n = pairMoments(p.tally.counts).pairs;
        least = least < 0 ? n : std::min(least, n);
        most = std::max(most, n);
    }
    if (league.shards > 0) return shardBasisLine(league, least, most, scheduled);
    if (scheduled == 1)
        return format("The figures rest on a sample: %s of the %lld start states.",
                      counted(most, "game pair").c_str(), (long long)RandomStates);
    std::string each = least == most ? format("%lld", most) : format("%lld to %lld", least, most);
    return format(
        "The figures rest on a sample: %s game pairs per pair, %s in all, of the %lld "
        "start states.",
        each.c_str(), counted(gamePairs(league), "game pair").c_str(), (long long)RandomStates);
}

// The first verdict line of a league of three players or more: the strongest player by the
// equilibrium on points, and how far the best of the rest is behind.
static std::string equilibriumVerdict(const League& league, const Rankings& r) {
    if (!r.complete) return "No equilibrium yet: not every pair has played.";
    if (r.pointsStatus != EquilibriumStatus::Ok)
        return "No equilibrium: the table of this league cannot be solved here.";
    const Equilibrium& eq = r.points;
    int top = r.pointsOrder[0];
    std::vector<std::string> with;
    for (int p : r.pointsOrder)
        if (p != top && eq.weights[p] > 0) with.push_back(league.players[p]);
    std::string line = "Strongest by the league's equilibrium: " + league.players[top];
    line += with.empty() ? ", whom nobody beats"
                         : ", in the mixture that nobody beats with " + prose(with);
    for (int p : r.pointsOrder)
        if (eq.ranks[p] > 1) {
            line += "; the best of the rest, " + league.players[p] + ", is " +
                    fixed(eq.results[top] - eq.results[p], 2) + " points per game behind";
            break;
        }
    return line + ".";
}

// The second verdict line: whether the standings against the field have the same player
// first.
static std::string fieldVerdict(const League& league, const std::vector<Standing>& order,
                                const Rankings& r) {
    if (r.pointsOrder.empty()) return "";
    int top = r.pointsOrder[0];
    if (order[0].player == top)
        return "The ranking by Elo against the field agrees: " + league.players[top] +
               " is first there too.";
    size_t place = 0;
    while (order[place].player != top) place++;
    return "The ranking by Elo against the field disagrees: it puts " +
           league.players[order[0].player] + " first and " + league.players[top] +
           format(" in place %zu.", place + 1);
}

// An Elo figure from one side with its interval, as prose: "by 42.6 Elo (95% interval 10.1
// to 75.3, LOS 99.5%)"; no interval in an exact league.
static std::string eloProse(const Tally& t, bool exact) {
    std::string text = "by " + fixed(pairElo(t.counts), 1) + " Elo";
    if (exact || pairMoments(t.counts).pairs < 2) return text;
    Bounds b = pairEloBounds(t.counts);
    return text + " (95% interval " + fixed(b.low, 1) + " to " + fixed(b.high, 1) + ", LOS " +
           fixed(100 * pairLos(t.counts), 1) + "%)";
}

// The verdict of two players: the difference between them, from the stronger's side.
static std::string twoPlayerVerdict(const League& league) {
    Tally t = headToHead(league, 0, 1);
    if (t.games == 0) return "No games yet.";
    int strong = 2 * t.wins + t.ties >= t.games ? 0 : 1;
    if (strong == 1) t = flipTally(t);
    if (t.wins == t.losses)
        return "Neither is stronger: " + league.players[0] + " and " + league.players[1] +
               " score 50.0% each.";
    return "Stronger: " + league.players[strong] + ", " + eloProse(t, leagueIsExact(league)) +
           " over " + league.players[1 - strong] + ".";
}

// The verdict of a gauntlet: the challenger's result overall and whom it beats.
static std::vector<std::string> gauntletVerdict(const League& league,
                                                const std::vector<Standing>& order) {
    Tally all;
    std::vector<std::string> beats, loses, level;
    for (const Standing& s : order) {
        if (s.player == 0) continue;
        Tally t = headToHead(league, 0, s.player);
        addTally(all, t);
        double score = 0;
        if (beatsBeyondInterval(league, 0, s.player, score))
            beats.push_back(league.players[s.player]);
        else if (beatsBeyondInterval(league, s.player, 0, score))
            loses.push_back(league.players[s.player]);
        else if (t.games > 0)
            level.push_back(league.players[s.player]);
    }
    std::vector<std::string> lines;
    if (all.games == 0) return {"No games yet."};
    double score = (double)all.wins + 0.5 * (double)all.ties;
    lines.push_back("Challenger " + league.players[0] + ": " +
                    fixed(100 * score / (double)all.games, 1) + "% against " +
                    counted((long long)league.players.size() - 1, "opponent") + ", " +
                    eloProse(all, leagueIsExact(league)) + " over them.");
    std::vector<std::string> parts;
    bool exact = leagueIsExact(league);
    if (!beats.empty()) parts.push_back("beats " + prose(beats));
    if (!loses.empty()) parts.push_back("loses to " + prose(loses));
    if (!level.empty()) parts.push_back("is level with " + prose(level));
    lines.push_back("It " + prose(parts) + (exact ? "." : ", by the 95% intervals."));
    return lines;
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
                  std::FILE* out) {
    std::vector<std::string> lines;
    if (leagueIsGauntlet(league)) {
        lines = gauntletVerdict(league, order);
    } else if (league.players.size() == 2) {
        lines.push_back(twoPlayerVerdict(league));
    } else {
        lines.push_back(equilibriumVerdict(league, r));
        std::string field = fieldVerdict(league, order, r);
        if (!field.empty()) lines.push_back(field);
    }
    lines.push_back(basisLine(league));
    if (league.players.size() > 2 && !leagueIsGauntlet(league))
        lines.push_back(cycleWarning(league, r));
    for (const std::string& line : lines)
        if (!line.empty()) std::fprintf(out, "%s\n", line.c_str());
    std::fputs("\n", out);
}

}  // namespace tarn
