// tarnstat --verify -jN: the replays of every run of the logs, worked out before the report
// on worker processes (one log, or one share of a log's runs, at a time), so that the report
// printed from them is the same whatever the number of workers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "replay.h"

// The replays of one log's runs, by run number.
struct LogVerdicts {
    std::vector<unsigned char> outcomes;  // per run from 1: 0 none yet, else ReplayOutcome + 1
    std::map<int, std::string> texts;     // every outcome's text but plain "replays exactly"
};

// The replay of a run of a log; false when it was not worked out.
bool findVerdict(const LogVerdicts& verdicts, int run, ReplayResult& result);

// The number of processors online, at least 1: the default number of workers.
int processorCount();

// Replays every run of the logs on up to jobs worker processes (in this process for 1). A log
// that cannot be opened gets no verdicts (the report says why when it comes to it). False,
// with a message on standard error, when a worker could not be started or failed; the runs it
// had are then replayed when the report comes to them.
bool verifyLogs(const std::vector<std::string>& names, int jobs,
                std::vector<LogVerdicts>& verdicts);
