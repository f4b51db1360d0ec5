// --check: every unit of the directories checked, its files against each other and its games
// against the games played again.
#pragma once

#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/status.h"

namespace tarn {

// --check: every directory's units checked and played again; status 1 when one disagrees.
Status checkDirectories(const CommandLine& c);

}  // namespace tarn
