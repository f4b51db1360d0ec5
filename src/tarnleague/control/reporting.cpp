#include "tarnleague/control/reporting.h"

#include <cstdio>
#include <cstring>

#include "game/strategy.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/ratings/exploitability.h"
#include "tarnleague/report/distances.h"
#include "tarnleague/report/picture.h"
#include "tarnleague/report/report.h"
#include "tarnleague/report/sequential.h"

namespace tarn {

// How much of the league a report covers: its finished units of all, for the mark of a
// partial report.
struct Coverage {
    long long finished = 0, units = 0;
    bool partial() const { return finished < units; }
};

// Prints the report of the finished units (of a sequential test, those it counted), and
// with --svg draws its picture. A partial report says so first: a line of text, a CSV line
// starting with "#", a JSON member.
static Status printReport(const LeaguePlan& plan, const std::vector<UnitResult>& results,
                          const CommandLine& c, Coverage coverage) {
    int anchor = -1;
    Status status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    ReportForm form = c.form;
    League league = emptyLeague(plan);
    if (plan.choice == StateChoice::Sprt) {
        SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
        if (form == ReportForm::Text) printSequentialTest(plan, p, stdout);
        for (const UnitResult& r : results)
            if (r.unit < p.units) addResult(league, plan, r);
        coverage = Coverage();  // its verdict says how far it got
    } else {
        for (const UnitResult& r : results) addResult(league, plan, r);
    }
    if (!coverage.partial())
        printLeague(league, form, stdout, anchor);
    else
        printPartialLeague(league, form, stdout, anchor, coverage.finished, coverage.units);
    if (c.distanceStates != 0)
        printDistances(leagueDistances(league, startStates(plan), c.distanceStates), stdout);
    status = reportWritten();
    if (!status.ok() || c.svg.empty()) return status;
    int error = writeFileAtomically(c.svg, leaguePicture(league, anchor));
    return error == 0 ? done() : failure(1, "cannot write " + c.svg + ": " + std::strerror(error));
}

Status reportWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return done();
    return failure(1, "cannot write the report");
}

Status findAnchor(const LeaguePlan& plan, const std::string& name, int& anchor) {
    anchor = -1;
    if (name.empty()) return done();
    for (size_t i = 0; i < plan.players.size(); i++)
        if (equalsIgnoreCase(plan.players[i].c_str(), name.c_str())) {
            anchor = (int)i;
            return done();
        }
    return failure(UsageStatus, "--anchor " + name + " is no player of this league");
}

Status finishReport(const CommandLine& c, const LeaguePlan& plan,
                    const std::vector<UnitResult>& results, const std::vector<PlacedUnit>& placed) {
    Coverage coverage{(long long)results.size(), unitCount(plan)};
    Status status = printReport(plan, results, c, coverage);
    if (status.ok() && !c.pgn.empty()) status = writePgn(c.pgn, plan, placed);
    return status;
}

}  // namespace tarn
