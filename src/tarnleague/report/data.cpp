/*
 * Writes a finished league to an open stream, either as CSV or as one JSON object. Both printers
 * work out the standings first and hand that one order to verdictFigures and leagueFigures, so the
 * verdict and the rows follow the same order. The figures arrive as ready text, with an empty
 * string for one that does not exist; the code here adds the quoting, separators and nulls. Text
 * goes out piece by piece, so the JSON stays well formed only while the calls keep their sequence.
 */
#include "tarnleague/report/data.h"

#include <vector>

#include "base/table.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/report/figures.h"

namespace tarn {

// The verdict's member: what it rests on, then an object of each aim's figures, lists of
// players as arrays.
static void printVerdictJson(const League& league, const std::vector<Standing>& order,
                             const LeagueVerdict& verdict, std::FILE* out) {
    using namespace verdictcolumn;
    std::vector<VerdictFigures> rows = verdictFigures(league, order, verdict);
    // Both rows carry the same basis and resamples, so the first row speaks for the whole verdict.
    std::fprintf(out, "  \"verdict\": {\"basis\": %s, \"resamples\": %s",
                 jsonString(rows[0].cells[Basis]).c_str(), rows[0].cells[Resamples].c_str());
    for (const VerdictFigures& f : rows) {
        std::fprintf(out, ",\n    %s: {", jsonString(f.cells[Measure]).c_str());
        // The loop relies on the enum's order: the columns before Strongest are already out, the
        // measure as this object's key and the other two above.
        for (int c = Strongest; c < Columns; c++) {
            // Emptiness is tested before the kind, as a missing number would otherwise leave
            // nothing after the colon.
            std::string value = f.cells[c].empty()   ? "null"
                                : verdictIsNumber(c) ? f.cells[c]
                                                     : jsonString(f.cells[c]);
            // A list column keeps its names in lists and its cell empty, so the null chosen above
            // is replaced here; a list without players prints as [].
            if (verdictIsList(c)) {
                value = "[";
                for (size_t k = 0; k < f.lists[c].size(); k++)
                    value += (k > 0 ? ", " : "") + jsonString(f.lists[c][k]);
                value += "]";
            }
            std::fprintf(out, "%s\"%s\": %s", c == Strongest ? "" : ", ", verdictNames[c],
                         value.c_str());
        }
        std::fputs("}", out);
    }
    std::fputs("},\n", out);
}

void printLeagueCsv(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                    std::FILE* out, const std::vector<PlayerCost>* costs) {
    std::vector<Standing> order = leagueStandings(league);
    std::string names = "# verdict", cells[verdictcolumn::Columns];
    for (const char* name : verdictNames) names += std::string(",") + name;
    std::fputs((names + "\n").c_str(), out);
    for (const VerdictFigures& f : verdictFigures(league, order, verdict)) {
        for (int c = 0; c < verdictcolumn::Columns; c++) {
            // The array is reused for each row, so this assignment also clears the last row's
            // text. List columns start empty and take their names joined by blanks: a and b become
            // "a b".
            cells[c] = f.cells[c];
            for (const std::string& name : f.lists[c])
                cells[c] += (cells[c].empty() ? "" : " ") + name;
        }
        std::fputs(("# verdict," + csvRow(cells, verdictcolumn::Columns)).c_str(), out);
    }
    std::fputs(csvHeader(columnFields, column::Columns).c_str(), out);
    for (const Figures& f : leagueFigures(league, order, rankings, verdict, costs))
        std::fputs(csvRow(f.cells, column::Columns).c_str(), out);
}

void printLeagueJson(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                     std::FILE* out, const std::vector<PlayerCost>* costs) {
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
    printVerdictJson(league, order, verdict, out);
    std::fputs("  \"cycle\": ", out);
    // The opening bracket comes with the first member and the closing one with the next key, so an
    // empty cycle is a bare null.
    if (rankings.cycle.empty()) std::fputs("null", out);
    for (size_t k = 0; k < rankings.cycle.size(); k++)
        std::fprintf(out, "%s%s", k == 0 ? "[" : ", ",
                     jsonString(league.players[rankings.cycle[k]]).c_str());
    std::fputs(rankings.cycle.empty() ? ",\n  \"rows\": [" : "],\n  \"rows\": [", out);
    std::vector<Figures> rows = leagueFigures(league, order, rankings, verdict, costs);
    for (size_t r = 0; r < rows.size(); r++) {
        std::fputs(jsonRowSeparator((long long)r), out);
        std::fputs(jsonObject(columnFields, rows[r].cells, column::Columns).c_str(), out);
    }
    std::fprintf(out, "%s\n}\n", jsonRowsEnd((long long)rows.size()));
}

}  // namespace tarn
