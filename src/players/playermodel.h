// The players of the registry as known behaviour at every state of a dealt game, for the
// best response against them (bestresponse.h).
#pragma once

#include <memory>

#include "exact/bestresponse.h"
#include "game/strategy.h"

namespace tarn {

struct PlayerModel {
    std::unique_ptr<DealPolicy> policy;  // null: the player's behaviour is not known
    // True when the figures hold only under a convention: the payoff-matrix players' mixes
    // depend on the generator's state, which here is set from the position before each
    // evaluation (a hash of the hands' interleaving and the stakes).
    bool estimate = false;
};

// The model of a player made by the league registry: random (each card alike), the stake
// matchers (their card, or their two cards of an equal-distance tie with the chances the
// generator's states give a draw at or below one half and above it), the payoff-matrix players
// (their mix, the generator set from the position) and the exact players (their equilibrium
// mix). The interactive player has none.
PlayerModel modelOf(Strategy* player);

}  // namespace tarn
