// The sequential test's part of a league's text report: the bounds asked for, the LLR and
// its bounds after the games counted, and the verdict.
#pragma once

#include <cstdio>

#include "tarnleague/plan/unitresult.h"

namespace tarn {

void printSequentialTest(const LeaguePlan& plan, const SprtProgress& progress, std::FILE* out);

}  // namespace tarn
