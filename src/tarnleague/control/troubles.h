// The units of a directory that do not count: what is wrong with their files, and what is
// done about them.
#pragma once

#include <string>

#include "tarnleague/control/status.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

// What is wrong with a unit's files.
std::string troubleText(const TroubledUnit& t);

// Takes up the units of a directory that do not count: a unit of another league refuses the
// directory (nothing is removed); the others are said to be left out, or, when the league
// is played on, removed to be played again.
Status takeUpTroubles(const std::string& dir, const Finished& finished, bool playOn);

}  // namespace tarn
