// The players of a league's plan, resolved by name in the league registry or among the
// definitions of outside players, and owned here for the run; the runner is handed them as
// plain pointers.
#pragma once

#include <memory>
#include <vector>

#include "game/strategy.h"
#include "outside/outsideplayer.h"
#include "outside/roster.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/plan.h"

namespace tarn {

// One per plan player, in order.
using Players = std::vector<std::unique_ptr<Strategy>>;

// Resolves every name of the plan to a player, which keeps its name in the plan (as the
// registry or its definition spells it): an outside player for a definition of the roster's
// or of the plan's own, whose definitions become those of the players it is given. Status 2
// for a name no player or two players have, the interactive player, or a player named twice.
Status resolvePlayers(LeaguePlan& plan, const Roster& roster, Players& players);

// Starts every outside player and talks it through its start, once, before any game, its
// standard error into dir/NAME.stderr, and ends it again (the workers start their own). Says
// on standard error which of them are not replayable. Status 2 for one that cannot start.
Status checkOutsidePlayers(const Players& players, const std::string& dir);

// The outside players among them, in order.
std::vector<OutsidePlayer*> outsidePlayers(const Players& players);

// The players as the runner takes them, in the same order.
std::vector<Strategy*> playerPointers(const Players& players);

}  // namespace tarn
