/*
 * Prints the distance section of the text report: a table with one line per player or, for a
 * single shard, a sentence on the share of deals it holds. Both functions only format what they
 * are given, and rows keep the order of the report.
 */
#include "tarnleague/report/distances.h"

#include <string>

#include "base/table.h"
#include "base/text.h"

namespace tarn {

void printDistances(const DistanceReport& report, std::FILE* out) {
    // Fewer states than planned means a sample: 500 of 2000 prints "500 of the 2000", a full run
    // "all 2000". The same flag decides whether intervals appear below.
    const bool sampled = report.states < report.planned;
    std::fprintf(out, "\nDistance from optimal play, over the deals of %s%lld start states%s:\n",
                 sampled ? format("%lld of the ", report.states).c_str() : "all ",
                 sampled ? report.planned : report.states,
                 sampled ? " (a sample: +- gives a 95% interval)" : "");
    // The heading and the rows share one format made of strings only, so a dash can stand in a
    // column of numbers without upsetting the widths.
    const char* const row = "%-10s  %14s  %11s  %7s  %s\n";
    std::fprintf(out, row, "player", "games vs exact", "mean points", "score %", "exploitability");
    for (const Distance& d : report.rows) {
        std::string games = d.againstExact ? format("%lld", d.games) : "-";
        std::string points = d.againstExact ? format("%+.2f", d.points) : "-";
        // The score is a fraction, so 0.525 shows as 52.5.
        std::string score = d.againstExact ? format("%.1f", 100 * d.score) : "-";
        std::string exploit = "-";
        // This does not depend on games against exact, so a row can have dashes before it and
        // still end in, say, "3.20 +- 0.45 (estimate)".
        if (d.known) {
            exploit = format("%.2f", d.exploitability);
            if (sampled) exploit += format(" +- %.2f", d.halfWidth);
            if (d.estimate) exploit += " (estimate)";
        }
        std::fprintf(out, row, d.player.c_str(), games.c_str(), points.c_str(), score.c_str(),
                     exploit.c_str());
    }
    if (!report.exactPlayer)
        std::fputs("(Name exact among the players for each one's results against it.)\n", out);
    std::fputs(
        "Mean points and score are each player's against exact; the exploitability is the\n"
        "mean points a best response to the player gains a game. The payoff-matrix\n"
        "players' are estimates: their mix at each state computed with the generator set\n"
        "from the position.\n",
        out);
}

void printDistanceShare(int shard, int shards, long long held, long long deals, long long states,
                        std::FILE* out) {
    std::fprintf(out,
                 "\nDistance from optimal play: shard %d of %d holds the values of %lld of the %s "
                 "of the first %s; --report over the directories of all %d shards gives the "
                 "distances.\n",
                 shard, shards, held, counted(deals, "deal").c_str(),
                 counted(states, "start state").c_str(), shards);
}

}  // namespace tarn
