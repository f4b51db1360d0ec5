// The report step of a league: its report printed from the finished units, its picture and
// its game records written when asked for.
#pragma once

#include <string>
#include <vector>

#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/records.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/unitresult.h"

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
// found and left out are said to be so first.
Status finishReport(const CommandLine& c, const LeaguePlan& plan,
                    const std::vector<UnitResult>& results, const std::vector<PlacedUnit>& placed,
                    long long damaged = 0);

}  // namespace tarn
