// Playing a league in its directory: the directory opened and locked, its plan written or
// checked (and extended), the units left handed to the runner, the report printed after.
#pragma once

#include <string>

#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/players.h"
#include "tarnleague/control/status.h"
#include "tarnleague/running/runner.h"

namespace tarn {

// How a run that did not finish ended.
Status runStopped(const std::string& dir, RunEnd end, const RunFailure& failure);

// Sets the request up for the league's outside players, if it has any: each worker keeps to
// one processor of those it may run on (the Kth after one the league's process id picks, so
// that two leagues at once spread apart), starts its own players there (so that a move's
// round trip stays on one processor), their standard error into dir/NAME.K.stderr, and ends
// them as it ends.
void workWithOutsidePlayers(RunRequest& request, const Players& players, const std::string& dir);

// Why a run failed: a worker's end, or the step and file that failed (a unit's log in dir, or
// the unit's number when dir is "").
std::string runFailureText(const std::string& dir, const RunFailure& f);

// Plays what is left of the league in its directory and prints the report.
Status playLeague(const CommandLine& c, const std::string& dir, LeaguePlan& plan,
                  const Players& players, bool seedGiven);

// A new league: its plan from the command line, played in --out (or its shard commands).
Status runLeague(CommandLine& c);

}  // namespace tarn
