// The league's game records: every game of the finished units written to a PGN file.
#pragma once

#include <string>
#include <vector>

#include "tarnleague/control/status.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

// A finished unit and the directory it is in.
struct PlacedUnit {
    const UnitResult* result;
    std::string dir;
};

// Writes the record of every game of the units, in unit order, to the PGN file; a unit that
// kept no log is said to be left out.
Status writePgn(const std::string& path, const LeaguePlan& plan, std::vector<PlacedUnit> units);

}  // namespace tarn
