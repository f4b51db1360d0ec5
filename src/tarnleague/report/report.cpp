#include "tarnleague/report/report.h"

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/report/data.h"
#include "tarnleague/report/text.h"

namespace tarn {

void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor) {
    Rankings rankings = leagueRankings(league, leagueStandings(league), anchor);
    if (form == ReportForm::Csv)
        printLeagueCsv(league, rankings, out);
    else if (form == ReportForm::Json)
        printLeagueJson(league, rankings, out);
    else
        printLeagueText(league, rankings, out);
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
                        long long finished, long long units) {
    std::string text = leagueText(league, form, anchor);
    std::string of = format("%lld of the league's %lld units", finished, units);
    if (form == ReportForm::Text) text = "Partial report: " + of + "\n" + text;
    if (form == ReportForm::Csv) text = "# partial report: " + of + "\n" + text;
    if (form == ReportForm::Json)
        text.insert(2, format("  \"partial\": {\"units_finished\": %lld, \"units\": %lld},\n",
                              finished, units));
    std::fputs(text.c_str(), out);
}

}  // namespace tarn
