// The leagues already in directories: --report over one or several (shards of one league),
// and --resume, which plays on in one.
#pragma once

#include <string>

#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/plan.h"

namespace tarn {

// Reads a directory's plan.
Status readPlanOf(const std::string& dir, LeaguePlan& plan);

// The report over one or several directories (shards of one league); PartialStatus when units
// are missing.
Status reportDirectories(const CommandLine& c);

// Plays on in a league's directory, the players and plan taken from its plan file.
Status resumeDirectory(const CommandLine& c);

}  // namespace tarn
