// tarnstat: reads game logs as streams, splits them into runs, prints per-run and per-pair
// statistics, and replays logged runs through the engine to check them (--verify). Its
// parts: runs (the scanner), stats, replay and report.
#pragma once

#include "tarnstat/replay.h"
#include "tarnstat/report.h"
#include "tarnstat/runs.h"
#include "tarnstat/stats.h"

namespace tarn {

// The program: returns its exit status.
int tarnstatMain(int argc, char** argv);

}  // namespace tarn
