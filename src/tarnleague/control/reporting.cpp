#include "tarnleague/control/reporting.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "base/outputfile.h"
#include "game/strategy.h"
#include "outside/outsidepolicy.h"
#include "outside/roster.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/distanceparts.h"
#include "tarnleague/ratings/exploitability.h"
#include "tarnleague/report/distances.h"
#include "tarnleague/report/picture.h"
#include "tarnleague/report/report.h"
#include "tarnleague/report/sequential.h"

namespace tarn {

// What each player's moves took over the units placed (those below units only), from their
// cost files; a unit without one adds nothing.
static std::vector<PlayerCost> placedCosts(const LeaguePlan& plan,
                                           const std::vector<PlacedUnit>& placed, long long units) {
    std::vector<PlayerCost> costs(plan.players.size());
    for (const PlacedUnit& p : placed) {
        UnitCost cost;
        const UnitResult& r = *p.result;
        if (r.unit >= units || !readUnitCost(p.dir, r.unit, cost) || cost.first != r.first ||
            cost.second != r.second)
            continue;
        int sides[2] = {r.first, r.second};
        for (int k = 0; k < 2; k++) {
            PlayerCost& c = costs[(size_t)sides[k]];
            c.moves += cost.sides[k].moves;
            c.wall += cost.sides[k].wall;
            c.cpu += cost.sides[k].cpu;
        }
    }
    return costs;
}

ModelSource leagueModels(const LeaguePlan& plan, const std::string& dir, OutsideModels& outside) {
    return [&plan, dir, &outside](const std::string& name) {
        for (const EngineDefinition& d : plan.engines)
            if (d.name == name) {
                auto& player = outside[name];
                player = std::make_unique<OutsidePlayer>(d, errorFileOf(dir, d.name, 0));
                SourcedModel s;
                StartFailure failure;
                if (player->start(failure) && player->features().mix)
                    s.model.policy = std::make_unique<OutsidePolicy>(*player);
                s.failed = [asked = player.get()] { return asked->mixFailed(); };
                return s;
            }
        return registryModel(name);
    };
}

// The distances of the league's players over the deals of the first wanted states, their
// values taken from the parts in the directories where they are there, else solved here. A
// shard's own report (alone) solves none and prints the section only when every value is
// there; else the note of how many it has.
static void printDistancesOf(const League& league, const LeaguePlan& plan,
                             const std::vector<std::string>& dirs, long long wanted, bool alone) {
    DistanceDeals deals = distanceDeals(startStates(plan), wanted, plan.cards);
    std::vector<DealValues> values(deals.deals.size());
    for (const std::string& dir : dirs) readDistanceParts(dir, plan, deals, values);
    long long found = 0;
    for (const DealValues& v : values) found += v.empty() ? 0 : 1;
    if (alone && found < (long long)deals.deals.size()) {
        printDistanceShare(plan.shard, plan.shards, found, (long long)deals.deals.size(),
                           deals.states, stdout);
        return;
    }
    OutsideModels outside;
    std::vector<SourcedModel> models =
        playerModels(league.players, leagueModels(plan, dirs.empty() ? "." : dirs[0], outside));
    printDistances(leagueDistances(league, deals, values, models), stdout);
}

// Prints the report of the finished units (of a sequential test, those it counted), and
// with --svg draws its picture. A partial report says so first: a line of text, a CSV line
// starting with "#", a JSON member; the report of one shard says which shard it is.
static Status printReport(const LeaguePlan& plan, const std::vector<UnitResult>& results,
                          const std::vector<PlacedUnit>& placed,
                          const std::vector<std::string>& dirs, const CommandLine& c,
                          ReportPart part, bool oneShard) {
    int anchor = -1;
    Status status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    ReportForm form = c.form;
    League league = emptyLeague(plan);
    long long counted = unitCount(plan);
    if (plan.choice == StateChoice::Sprt) {
        SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
        if (form == ReportForm::Text) printSequentialTest(plan, p, stdout);
        for (const UnitResult& r : results)
            if (r.unit < p.units) addResult(league, plan, r);
        counted = p.units;
        part = ReportPart();  // its verdict says how far it got
    } else {
        for (const UnitResult& r : results) addResult(league, plan, r);
    }
    if (oneShard) league.shard = plan.shard, league.shards = plan.shards;
    std::vector<PlayerCost> costs = placedCosts(plan, placed, counted);
    if (!part.partial())
        printLeague(league, form, stdout, anchor, &costs);
    else
        printPartialLeague(league, form, stdout, anchor, part, &costs);
    if (c.distanceStates != 0) printDistancesOf(league, plan, dirs, c.distanceStates, oneShard);
    status = reportWritten();
    if (!status.ok() || c.svg.empty()) return status;
    int error = writeNamedFile(c.svg, leaguePicture(league, anchor));
    return error == 0 ? done() : failure(1, "cannot write " + c.svg + ": " + std::strerror(error));
}

Status refuseLeagueTargets(const CommandLine& c) {
    std::vector<std::string> dirs =
        c.action == Action::Run ? std::vector<std::string>{c.out} : c.dirs;
    for (const auto& target : {std::make_pair("--svg", &c.svg), std::make_pair("--pgn", &c.pgn)})
        if (!target.second->empty() && isLeagueFile(*target.second, dirs))
            return failure(UsageStatus, std::string(target.first) + " " + *target.second +
                                            ": that is one of a league's own files; name another");
    return done();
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
                    const std::vector<UnitResult>& results, const std::vector<PlacedUnit>& placed,
                    const std::vector<std::string>& dirs, long long damaged) {
    ReportPart part;
    part.damaged = damaged;
    part.finished = (long long)results.size();
    part.units = unitCount(plan);
    UnitRange range = shardUnits(plan);
    part.shardUnits = range.end - range.begin;
    for (const UnitResult& r : results)
        if (r.unit >= range.begin && r.unit < range.end) part.shardFinished++;
    // A run plays one directory, --resume and --report of one directory read one: when that is
    // a shard's, the report is that shard's own.
    bool oneShard = plan.shards > 1 && c.dirs.size() <= 1;
    Status status = printReport(plan, results, placed, dirs, c, part, oneShard);
    if (status.ok() && !c.pgn.empty()) status = writePgn(c.pgn, plan, placed);
    return status;
}

}  // namespace tarn
