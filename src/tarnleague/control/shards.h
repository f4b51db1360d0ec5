// A league cut into shards: the commands that play each shard in a directory of its own.
#pragma once

#include <string>

#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/plan.h"

namespace tarn {

// A word as the shell reads it back: quoted unless it is made of safe characters only.
std::string shellWord(const std::string& word);

// A plan with more shards than units.
Status tooManyShards(const LeaguePlan& plan);

// Prints one command per shard (--plan-shards), each a whole league run of its own directory.
Status printShardCommands(const CommandLine& c, const LeaguePlan& plan);

}  // namespace tarn
