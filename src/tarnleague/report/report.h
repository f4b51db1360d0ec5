// A league's report in the form asked for: text (text.h), CSV or JSON (data.h), of the whole
// league or of the part of it that is finished.
#pragma once

#include <cstdio>

#include "base/table.h"
#include "tarnleague/ratings/results.h"

namespace tarn {

// Prints the league's report in the form, the joint fit anchored to a player (an index, -1
// for the default).
void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor = -1);

// Prints the report of a league of which finished of its units are done, said first: a line
// of text, a CSV line starting with "#", a JSON member.
void printPartialLeague(const League& league, ReportForm form, std::FILE* out, int anchor,
                        long long finished, long long units);

}  // namespace tarn
