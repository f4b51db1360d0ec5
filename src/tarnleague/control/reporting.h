// The report step of a league: its report printed from the finished units, its picture and
// its game records written when asked for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/outsideplayer.h"
#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/records.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/unitresult.h"
#include "tarnleague/ratings/exploitability.h"

namespace tarn {

// The report written, or status 1 when standard output failed.
Status reportWritten();

// The index of the anchor's name among the plan's players (without regard to case), -1 for
// the default; a usage status when no player has that name.
Status findAnchor(const LeaguePlan& plan, const std::string& name, int& anchor);

// Refuses (a usage status), before anything is played or read, a --svg or --pgn file that is
// one of a league's own files: of the directory the command plays into or reads, or of any
// directory that holds a league.
Status refuseLeagueTargets(const CommandLine& c);

// The report of the units, and their game records when --pgn asks for them; damaged units
// found and left out are said to be so first. With --distance, the distances' values are
// taken from the parts in dirs (the directories the report reads) and the rest solved here.
Status finishReport(const CommandLine& c, const LeaguePlan& plan,
                    const std::vector<UnitResult>& results, const std::vector<PlacedUnit>& placed,
                    const std::vector<std::string>& dirs, long long damaged = 0);

// The outside players that the models of a league's players started, by name.
using OutsideModels = std::map<std::string, std::unique_ptr<OutsidePlayer>>;

// The models of a league's players: an outside player's play asked of it through mix
// (started then, kept in outside, its standard error into dir/NAME.stderr), every other's as
// the registry models it. An outside player whose mix went unanswered is not known.
ModelSource leagueModels(const LeaguePlan& plan, const std::string& dir, OutsideModels& outside);

}  // namespace tarn
