/*
 * Turns league directories on disk into a report, or plays on in one of them. For a report, each
 * directory's plan is read and compared with the first one's before its units join a shared result
 * list; a map from unit to directory catches a unit met twice. The first failure ends the whole
 * report. Resuming reads one plan, resolves its players and hands over to playLeague, so the
 * command line gives neither players nor seed.
 */
#include "tarnleague/control/directories.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "base/text.h"
#include "tarnleague/control/players.h"
#include "tarnleague/control/playing.h"
#include "tarnleague/control/reporting.h"
#include "tarnleague/control/troubles.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

// Adds a directory's finished units to the results; refused when it is another league, holds
// a unit of another league, or a unit already taken from another directory.
static Status gatherDirectory(const std::string& dir, const std::string& firstDir,
                              const LeaguePlan& first, LeaguePlan& plan,
                              std::map<long long, std::string>& taken,
                              std::vector<UnitResult>& results, long long& damaged) {
    Finished finished;
    int error = readFinished(dir, plan, finished, true);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    // Checked before any unit is taken: results are merged by unit number alone, which means
    // nothing across two different leagues.
    if (!sameLeague(first, plan)) return failure(1, dir + " holds another league than " + firstDir);
    Status status = takeUpTroubles(dir, finished, false);
    if (!status.ok()) return status;
    damaged += (long long)finished.troubled.size();
    for (const UnitResult& r : finished.results) {
        // emplace leaves an existing entry alone, so at->second still names the directory that
        // brought the unit first. Naming one directory twice is refused here too, since its games
        // would count double.
        auto [at, fresh] = taken.emplace(r.unit, dir);
        if (!fresh)
            return failure(1, format("unit %lld is in both ", r.unit) + at->second + " and " + dir);
        results.push_back(r);
    }
    return done();
}

Status readPlanOf(const std::string& dir, LeaguePlan& plan) {
    int error = 0;
    PlanRead read = readPlanFile(dir, plan, error);
    if (read == PlanRead::Ok) return done();
    if (read == PlanRead::Missing) return failure(1, dir + ": no league here (no league.plan)");
    if (read == PlanRead::Damaged)
        return failure(1, dir + ": league.plan is not a plan of tarnleague");
    return systemFailure(dir, error);
}

Status reportDirectories(const CommandLine& c) {
    LeaguePlan first;
    std::map<long long, std::string> taken;
    std::vector<UnitResult> results;
    long long damaged = 0;
    for (size_t i = 0; i < c.dirs.size(); i++) {
        LeaguePlan plan;
        Status status = readPlanOf(c.dirs[i], plan);
        if (i == 0) first = plan;
        if (status.ok())
            status = gatherDirectory(c.dirs[i], c.dirs[0], first, plan, taken, results, damaged);
        if (!status.ok()) return status;
    }
    long long units = unitCount(first);
    // The count is held against the whole league, so one shard of four reported alone is partial.
    // A sequential test may stop early, so few units say nothing there.
    bool partial = first.choice != StateChoice::Sprt && (long long)results.size() < units;
    if (partial)
        std::fprintf(stderr,
                     "tarnleague: %lld of the league's %lld units are finished here; the "
                     "report covers those\n",
                     (long long)results.size(), units);
    // The entries point into results, which must not change from here on.
    std::vector<PlacedUnit> placed;
    for (const UnitResult& r : results) placed.push_back({&r, taken[r.unit]});
    Status status = finishReport(c, first, results, placed, c.dirs, damaged);
    // Everything asked for is written; the status says the league is not all there.
    if (status.ok() && partial) status.exit = PartialStatus;
    return status;
}

Status resumeDirectory(const CommandLine& c) {
    const std::string& dir = c.dirs[0];
    LeaguePlan plan;
    Status status = readPlanOf(dir, plan);
    if (!status.ok()) return status;
    // Only the status matters: a wrong --anchor ends the run before any game rather than at the
    // report.
    int anchor = -1;
    status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    Players players;
    status = resolvePlayers(plan, c.roster, players);
    // The plan already carries its file's seed, hence true for seedGiven.
    if (status.ok()) status = playLeague(c, dir, plan, players, true);
    return status;
}

}  // namespace tarn
