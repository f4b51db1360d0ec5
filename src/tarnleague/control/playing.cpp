/*
 * Plays a league in its directory from start to report. runLeague settles the seed and the
 * players, then either prints the shard commands or calls playLeague, which resumeDirectory enters
 * directly. There the directory is locked and its plan settled first, because the units to play,
 * the start states and the distance work all derive from that plan. Finished units are read back
 * from the directory, so a stopped run goes on with just those that are left. The request handed
 * to the workers holds pointers to locals of playLeague, which must live until runUnits returns.
 */
#include "tarnleague/control/playing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "base/processes.h"
#include "base/text.h"
#include "tarnleague/control/reporting.h"
#include "tarnleague/control/shards.h"
#include "tarnleague/control/troubles.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/distanceparts.h"

namespace tarn {

// Extends the league in the directory to the plan's players: the plan records the stage the
// league was at, its units stay as they are, and only the new pairs are left to play.
static Status extendLeague(const std::string& dir, const LeaguePlan& there, LeaguePlan& plan) {
    // Growing from 3 to 5 players appends 3 to the stages. When every pair plays, 3 pairs become
    // 10, and 7 are announced as new.
    plan.stages = there.stages;
    plan.stages.push_back((int)there.players.size());
    int error = writeFileAtomically(planPath(dir), formatPlan(plan));
    if (error != 0) return systemFailure(planPath(dir), error);
    size_t pairs = planPairs(plan).size() - planPairs(there).size();
    std::fprintf(stderr, "tarnleague: extending %s with %s: %s to play\n", dir.c_str(),
                 counted((long long)(plan.players.size() - there.players.size()), "player").c_str(),
                 counted((long long)pairs, "new pair").c_str());
    return done();
}

// Creates and locks the league's directory and writes its plan, or checks the plan already
// there: the same league resumes (taking its seed when none was given).
static Status openLeague(const std::string& dir, LeaguePlan& plan, bool seedGiven, bool& resumed) {
    int error = makeDirectory(dir);
    if (error != 0) return failure(1, "cannot make " + dir + ": " + std::strerror(error));
    // Locked before the plan is read, or two runs could both find it missing and each write their
    // own. The first try does not wait, so that the user can be told why the second one does.
    int lock = lockDirectory(dir, false, error);
    if (lock < 0 && error == EWOULDBLOCK) {
        std::fprintf(stderr, "tarnleague: another run is using %s; waiting for it to end\n",
                     dir.c_str());
        lock = lockDirectory(dir, true, error);
    }
    if (lock < 0) return failure(1, "cannot lock " + dir + ": " + std::strerror(error));
    LeaguePlan there;
    PlanRead read = readPlanFile(dir, there, error);
    bool units = false;
    // Without a plan nothing tells which league the units belong to, and a new plan written beside
    // them would claim them.
    if (read == PlanRead::Missing && (error = holdsUnits(dir, units)) == 0 && units)
        return failure(1, dir +
                              " holds units of a league but no league.plan: they are not "
                              "taken for this league's; choose another --out");
    resumed = read == PlanRead::Ok;
    // Without --seed the plan holds the clock's seed, which would differ from the stored one and
    // make the same command look like another league.
    if (resumed && !seedGiven) plan.seed = there.seed;
    if (read == PlanRead::Missing) error = writeFileAtomically(planPath(dir), formatPlan(plan));
    if (read == PlanRead::Damaged)
        return failure(1, planPath(dir) + ": is not a plan of tarnleague");
    // error is also set when writing the new plan failed just above.
    if (read == PlanRead::Unreadable || error != 0) return systemFailure(planPath(dir), error);
    // The plans are compared as the text they are stored as, so whatever the file records has to
    // agree.
    if (!resumed || formatPlan(there) == formatPlan(plan)) return done();
    // A plan from the command line has no stages. A league grown from 3 to 5 players has, so they
    // are left out of the comparison and come back with plan = there.
    LeaguePlan asGiven = there;
    asGiven.stages.clear();
    if (formatPlan(asGiven) == formatPlan(plan)) {  // an extended league, named again in full
        plan = there;
        return done();
    }
    if (!extendsLeague(there, plan))
        return failure(1, planPath(dir) + ": holds another league: choose another --out");
    return extendLeague(dir, there, plan);
}

// The units still to play of the plan's shard, in order.
static std::vector<long long> unitsToPlay(const LeaguePlan& plan, const Finished& finished) {
    // With units 10 up to but not including 14 in the shard and 11 finished, 10, 12 and 13 are
    // left. Finished units outside the shard have no effect.
    std::set<long long> done;
    for (const UnitResult& r : finished.results) done.insert(r.unit);
    std::vector<long long> todo;
    UnitRange range = shardUnits(plan);
    for (long long u = range.begin; u < range.end; u++)
        if (done.count(u) == 0) todo.push_back(u);
    return todo;
}

// Games of a list of units.
static long long gamesOf(const LeaguePlan& plan, long long begin, long long end) {
    // Each start state is played from both seats: three units of 50 states make 300 games.
    long long games = 0;
    for (long long u = begin; u < end; u++) games += 2LL * planUnit(plan, u).states;
    return games;
}

std::string runFailureText(const std::string& dir, const RunFailure& f) {
    // The cases go from the most specific: a worker that died, then a unit or file that failed,
    // then the workers as a whole. With no file named, the unit's log stands in for it, or just
    // its number when there is no directory.
    if (f.workerPid != 0) {
        int s = f.workerStatus;
        std::string how = WIFSIGNALED(s) ? format("killed by signal %d", WTERMSIG(s))
                                         : format("ended with status %d", WEXITSTATUS(s));
        return format("worker %d ", f.workerPid) + how;
    }
    if (f.unit >= 0 || !f.file.empty()) {
        std::string file = !f.file.empty() ? f.file
                           : dir.empty()   ? format("unit %lld", f.unit)
                                           : unitLogPath(dir, f.unit);
        return file + ": " + f.step + ": " + std::strerror(f.error);
    }
    return "cannot " + f.step + " the workers: " + std::strerror(f.error);
}

// Why a run failed, and that its finished units are kept.
static Status runFailed(const std::string& dir, const RunFailure& f) {
    return failure(
        1, runFailureText(dir, f) + "\nfinished units are kept in " + dir + "; run again to go on");
}

// After a sequential test has decided, removes the units played beyond its decision, so the
// directory holds exactly the games it counted.
static void dropUndecided(const std::string& dir, const LeaguePlan& plan,
                          std::vector<UnitResult>& results) {
    if (plan.choice != StateChoice::Sprt) return;
    // A test decided after 40 units with units 0 to 43 finished loses 40 to 43, from the directory
    // and from results alike, so that a later report counts the same games.
    SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
    if (!p.decided) return;
    std::vector<UnitResult> kept;
    for (const UnitResult& r : results) {
        if (r.unit < p.units)
            kept.push_back(r);
        else
            removeUnit(dir, r.unit);
    }
    results.swap(kept);
}

// The work left in the directory, for the workers: the units still to play and the games
// already done.
static Status planRun(const CommandLine& c, const std::string& dir, const LeaguePlan& plan,
                      RunRequest& request, std::vector<UnitResult>& results) {
    Finished finished;
    int error = readFinished(dir, plan, finished, true);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    Status status = takeUpTroubles(dir, finished, true);
    if (!status.ok()) return status;
    tidyDirectory(dir);
    // Copied only after takeUpTroubles has gone through the finished units.
    results = finished.results;
    request.plan = &plan;
    request.dir = dir;
    request.todo = unitsToPlay(plan, finished);
    request.jobs = c.jobs > 0 ? c.jobs : processorCount();
    request.logs = c.logs;
    request.progress = isatty(2) != 0;
    request.progressEvery = c.progressEvery;
    UnitRange range = shardUnits(plan);
    // How long a sequential test runs is not known beforehand, so no total is set for it.
    if (plan.choice != StateChoice::Sprt)
        request.totalGames = gamesOf(plan, range.begin, range.end);
    // Counted as gamesOf counts, two games a state, so done and total can be compared.
    for (const UnitResult& r : results) request.doneGames += 2 * r.states;
    return done();
}

Status runStopped(const std::string& dir, RunEnd end, const RunFailure& failure) {
    tidyDirectory(dir);
    if (end == RunEnd::Failed) return runFailed(dir, failure);
    Status s;
    // The shell's convention for a program ended by an interrupt: 128 plus signal 2.
    s.exit = 130;
    s.message = "interrupted; finished units are kept: the same command or tarnleague --resume " +
                shellWord(dir) + " goes on";
    return s;
}

void workWithOutsidePlayers(RunRequest& request, const Players& players, const std::string& dir) {
    std::vector<OutsidePlayer*> outside = outsidePlayers(players);
    if (outside.empty()) return;
    // Called in the worker process, where getppid is the controlling run: if that is process 4000,
    // worker 3 passes 4002. The lists are captured by value, but the players they point to stay
    // owned by the caller.
    request.workerStarts = [outside, dir](int worker) {
        pinToProcessor((int)getppid() + worker - 1);  // another league's workers start elsewhere
        // A file for each worker keeps the output of several copies of one player apart.
        for (OutsidePlayer* p : outside) p->setErrorFile(errorFileOf(dir, p->name, worker));
    };
    request.workerEnds = [outside] {
        for (OutsidePlayer* p : outside) p->stop();
    };
}

Status playLeague(const CommandLine& c, const std::string& dir, LeaguePlan& plan,
                  const Players& players, bool seedGiven) {
    bool resumed = false;
    Status status = openLeague(dir, plan, seedGiven, resumed);
    if (!status.ok()) return status;
    // Needs the directory, which openLeague has just made, for the players' error files.
    status = checkOutsidePlayers(players, dir);
    // Only a plan written by this run is taken away; one found there still describes the units
    // beside it.
    if (!status.ok() && !resumed) unlink(planPath(dir).c_str());  // no league was started
    if (!status.ok()) return status;
    // Told only when the clock chose the seed, as the user could not know it otherwise.
    if (!resumed && !seedGiven && plan.choice != StateChoice::All)
        std::fprintf(stderr, "tarnleague: seed %llu (--seed %llu plays this league again)\n",
                     (unsigned long long)plan.seed, (unsigned long long)plan.seed);
    RunRequest request;
    std::vector<UnitResult> results;
    status = planRun(c, dir, plan, request, results);
    if (!status.ok()) return status;
    // Drawn only now, as openLeague may have replaced the plan's seed or the whole plan.
    std::vector<std::uint32_t> states = startStates(plan);
    request.states = &states;
    request.players = playerPointers(players);
    workWithOutsidePlayers(request, players, dir);
    UnitRange range = shardUnits(plan);
    if (resumed)
        std::fprintf(stderr, "tarnleague: resuming %s: %lld of %lld units finished\n", dir.c_str(),
                     (long long)results.size(), range.end - range.begin);
    // The distances' deals of the shard's share that no part holds yet, solved on the workers.
    DistanceDeals deals;
    // Declared outside the block below because request.distance points here and is used in
    // runUnits.
    DistanceWork distance;
    OutsideModels outside;
    if (c.distanceStates != 0) {
        deals = distanceDeals(states, c.distanceStates, plan.cards);
        std::vector<DealValues> values(deals.deals.size());
        readDistanceParts(dir, plan, deals, values);
        distance.plan = &plan;
        distance.deals = &deals;
        // Needs request.jobs from planRun, and the values already read back, so that solved deals
        // are not solved again.
        distance.parts = partsToSolve(plan, deals, values, request.jobs);
        distance.dir = dir;
        distance.models = leagueModels(plan, dir, outside);
        request.distance = &distance;
    }
    RunFailure failure;
    RunEnd end = runUnits(request, results, failure);
    if (end != RunEnd::Finished) return runStopped(dir, end, failure);
    // Must come before placed is filled: it swaps the vector the entries point into.
    dropUndecided(dir, plan, results);
    std::vector<PlacedUnit> placed;
    for (const UnitResult& r : results) placed.push_back({&r, dir});
    return finishReport(c, plan, results, placed, {dir});
}

Status runLeague(CommandLine& c) {
    LeaguePlan& plan = c.plan;
    if (!c.seedGiven && plan.choice != StateChoice::All)
        plan.seed = (std::uint64_t)std::time(nullptr);
    // With every start state played their order does not matter, so even a given seed is dropped
    // and equal leagues get equal plans.
    if (plan.choice == StateChoice::All) plan.seed = 0;
    // Ten shards of a six-unit league would leave some with nothing to play.
    if (plan.shards > unitCount(plan)) return tooManyShards(plan);
    Players players;
    Status status = resolvePlayers(plan, c.roster, players);
    int anchor = -1;
    // Follows resolvePlayers, so the anchor is looked for among the names as the plan finally
    // spells them.
    if (status.ok()) status = findAnchor(plan, c.anchor, anchor);
    if (status.ok())
        status = c.action == Action::Plan ? printShardCommands(c, plan)
                                          : playLeague(c, c.out, plan, players, c.seedGiven);
    return status;
}

}  // namespace tarn
