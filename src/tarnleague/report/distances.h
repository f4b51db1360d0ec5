// The report's section of each player's distance from optimal play (exploitability.h), as
// text.
#pragma once

#include <cstdio>

#include "tarnleague/ratings/exploitability.h"

namespace tarn {

void printDistances(const DistanceReport& report, std::FILE* out);

}  // namespace tarn
