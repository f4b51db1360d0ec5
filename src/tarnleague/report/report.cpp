/*
 * Renders a league's report in one of three forms, either whole or headed by a statement of how
 * much of the league it covers. printLeague ranks the league, draws the verdict from those
 * rankings and hands both to the printer of the chosen form. printPartialLeague captures that same
 * output as a string, builds a mark for each form and puts the matching one at or near the front
 * before writing it all out.
 */
#include "tarnleague/report/report.h"

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/ratings/strongest.h"
#include "tarnleague/report/data.h"
#include "tarnleague/report/text.h"

namespace tarn {

void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor,
                 const std::vector<PlayerCost>* costs) {
    Rankings rankings = leagueRankings(league, leagueStandings(league), anchor);
    LeagueVerdict verdict = leagueVerdict(league, rankings);
    if (form == ReportForm::Csv)
        printLeagueCsv(league, rankings, verdict, out, costs);
    else if (form == ReportForm::Json)
        printLeagueJson(league, rankings, verdict, out, costs);
    else
        printLeagueText(league, rankings, verdict, out, costs);
}

// The league's report as the form prints it, into a string.
static std::string leagueText(const League& league, ReportForm form, int anchor,
                              const std::vector<PlayerCost>* costs) {
    return printedText([&](std::FILE* out) { printLeague(league, form, out, anchor, costs); });
}

void printPartialLeague(const League& league, ReportForm form, std::FILE* out, int anchor,
                        const ReportPart& part, const std::vector<PlayerCost>* costs) {
    std::string text = leagueText(league, form, anchor, costs);
    // Empty when nothing is damaged, so it can be appended to a mark unconditionally; with 1
    // damaged unit it begins "; 1 damaged unit is left out".
    std::string left =
        part.damaged == 0
            ? std::string()
            : format("; %lld damaged %s left out (tarnleague --resume plays %s again)",
                     part.damaged, part.damaged == 1 ? "unit is" : "units are",
                     part.damaged == 1 ? "it" : "them");
    std::string of = format("%lld of the league's %lld units", part.finished, part.units) + left;
    std::string textMark = "Partial report: " + of, csvMark = "# partial report: " + of;
    std::string damaged =
        part.damaged > 0 ? format(", \"units_damaged\": %lld", part.damaged) : std::string();
    std::string jsonMark = format("  \"partial\": {\"units_finished\": %lld, \"units\": %lld%s},\n",
                                  part.finished, part.units, damaged.c_str());
    // For a shard the text and CSV marks are replaced, while the JSON shard member goes in front
    // of the partial one, which still carries the damaged count.
    if (league.shards > 0) {
        std::string shard =
            format("%d of %d: %lld of its %lld units finished, of the league's %lld", league.shard,
                   league.shards, part.shardFinished, part.shardUnits, part.units) +
            left;
        textMark = "Shard " + shard;
        csvMark = "# shard " + shard;
        jsonMark = format(
                       "  \"shard\": {\"shard\": %d, \"shards\": %d, \"units_finished\": "
                       "%lld, \"units\": %lld},\n",
                       league.shard, league.shards, part.shardFinished, part.shardUnits) +
                   jsonMark;
    }
    if (form == ReportForm::Text) text = textMark + "\n" + text;
    if (form == ReportForm::Csv) text = csvMark + "\n" + text;
    // Offset 2 puts the member just after an opening brace and newline, so the JSON has to begin
    // with those two characters, and another member has to follow because jsonMark ends in a
    // comma.
    if (form == ReportForm::Json) text.insert(2, jsonMark);
    std::fputs(text.c_str(), out);
}

}  // namespace tarn
