#include "tarnleague/report/data.h"

#include <vector>

#include "base/table.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/report/figures.h"

namespace tarn {

void printLeagueCsv(const League& league, const Rankings& rankings, std::FILE* out,
                    const std::vector<PlayerCost>* costs) {
    std::vector<Standing> order = leagueStandings(league);
    std::fputs(csvHeader(columnFields, column::Columns).c_str(), out);
    for (const Figures& f : leagueFigures(league, order, rankings, costs))
        std::fputs(csvRow(f.cells, column::Columns).c_str(), out);
}

void printLeagueJson(const League& league, const Rankings& rankings, std::FILE* out,
                     const std::vector<PlayerCost>* costs) {
    std::vector<Standing> order = leagueStandings(league);
    long long pairs = gamePairs(league);
    std::fprintf(out, "{\n  \"cards\": %d,\n  \"players\": [", league.cards);
    for (size_t i = 0; i < league.players.size(); i++)
        std::fprintf(out, "%s%s", i > 0 ? ", " : "", jsonString(league.players[i]).c_str());
    std::fprintf(out, "],\n  \"game_pairs\": %lld,\n  \"exact\": %s,\n", pairs,
                 leagueIsExact(league) ? "true" : "false");
    std::fprintf(out, "  \"anchor\": %s,\n", jsonString(league.players[rankings.anchor]).c_str());
    std::fprintf(out, "  \"challenger\": %s,\n",
                 leagueIsGauntlet(league) ? jsonString(league.players[0]).c_str() : "null");
    std::fputs("  \"cycle\": ", out);
    if (rankings.cycle.empty()) std::fputs("null", out);
    for (size_t k = 0; k < rankings.cycle.size(); k++)
        std::fprintf(out, "%s%s", k == 0 ? "[" : ", ",
                     jsonString(league.players[rankings.cycle[k]]).c_str());
    std::fputs(rankings.cycle.empty() ? ",\n  \"rows\": [" : "],\n  \"rows\": [", out);
    std::vector<Figures> rows = leagueFigures(league, order, rankings, costs);
    for (size_t r = 0; r < rows.size(); r++) {
        std::fputs(jsonRowSeparator((long long)r), out);
        std::fputs(jsonObject(columnFields, rows[r].cells, column::Columns).c_str(), out);
    }
    std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)rows.size()));
}

}  // namespace tarn
