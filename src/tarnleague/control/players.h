// The players of a league's plan, resolved by name in the league registry and owned here
// for the run; the runner is handed them as plain pointers.
#pragma once

#include <memory>
#include <vector>

#include "game/strategy.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/plan.h"

namespace tarn {

// One per plan player, in order.
using Players = std::vector<std::unique_ptr<Strategy>>;

// Resolves every name of the plan to a player, which keeps its name in the plan (as the
// registry spells it). Status 2 for a name no player or two players have, the interactive
// player, or a player named twice.
Status resolvePlayers(LeaguePlan& plan, Players& players);

// The players as the runner takes them, in the same order.
std::vector<Strategy*> playerPointers(const Players& players);

}  // namespace tarn
