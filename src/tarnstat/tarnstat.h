// tarnstat: reads game logs as streams, splits them into runs, prints per-run and per-pair
// statistics, and replays logged runs through the engine to check them (--verify). Its
// parts: runs (the scanner), stats, replay and report.
#pragma once

#include "replay.h"
#include "report.h"
#include "runs.h"
#include "stats.h"

// The program: returns its exit status.
int tarnstatMain(int argc, char** argv);
