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

void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor) {
    Rankings rankings = leagueRankings(league, leagueStandings(league), anchor);
    LeagueVerdict verdict = leagueVerdict(league, rankings);
    if (form == ReportForm::Csv)
        printLeagueCsv(league, rankings, verdict, out);
    else if (form == ReportForm::Json)
        printLeagueJson(league, rankings, verdict, out);
    else
        printLeagueText(league, rankings, verdict, out);
}

// The league's report as the form prints it, into a string.
static std::string leagueText(const League& league, ReportForm form, int anchor) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return "";
    printLeague(league, form, out, anchor);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

void printPartialLeague(const League& league, ReportForm form, std::FILE* out, int anchor,
                        const ReportPart& part) {
    std::string text = leagueText(league, form, anchor);
    std::string of = format("%lld of the league's %lld units", part.finished, part.units);
    std::string textMark = "Partial report: " + of, csvMark = "# partial report: " + of;
    std::string jsonMark = format("  \"partial\": {\"units_finished\": %lld, \"units\": %lld},\n",
                                  part.finished, part.units);
    if (league.shards > 0) {
        std::string shard =
            format("%d of %d: %lld of its %lld units finished, of the league's %lld", league.shard,
                   league.shards, part.shardFinished, part.shardUnits, part.units);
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
    if (form == ReportForm::Json) text.insert(2, jsonMark);
    std::fputs(text.c_str(), out);
}

}  // namespace tarn
