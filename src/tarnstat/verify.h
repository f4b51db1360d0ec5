// tarnstat --verify -jN: the replays of every run of the logs, worked out before the report
// on worker processes (one log, or one share of a log's runs, at a time), so that the report
// printed from them is the same whatever the number of workers.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/processes.h"
#include "tarnstat/replay.h"

namespace tarn {

// The replays of one log's runs, by run number.
struct LogVerdicts {
    std::vector<unsigned char> outcomes;  // per run from 1: 0 none yet, else ReplayOutcome + 1
    std::map<int, std::string> texts;     // every outcome's text but plain "replays exactly"
};

// The replay of a run of a log; false when it was not worked out.
bool findVerdict(const LogVerdicts& verdicts, int run, ReplayResult& result);

// What verification needs between starting the workers and reading their outcomes.
struct VerifyWork {
    std::vector<std::string> names;
    int jobs = 1;
    struct Task {  // the runs of a log whose number, less one, leaves part divided by parts
        int log, part, parts;
    };
    std::vector<Task> tasks;
    WorkerPool pool;                  // hands out the tasks
    std::vector<std::FILE*> results;  // by worker
    bool ok = true;
    RosterStrategies* players = nullptr;  // the replays' players (registry's when null)
};

// Replays every run of the logs on up to jobs worker processes: starts them (for one job,
// nothing yet), to work while this process reads the logs for the report. A log that cannot
// be opened gets no verdicts (the report says why when it comes to it). False, with a message
// on standard error, when a worker could not be started; the runs it would have had are then
// replayed when the report comes to them.
bool startVerifying(const std::vector<std::string>& names, int jobs, VerifyWork& work);

// Waits for the workers (or, for one job, replays here) and gives the verdicts of every log
// in order. False, with a message on standard error, when a worker failed.
bool finishVerifying(VerifyWork& work, std::vector<LogVerdicts>& verdicts);

}  // namespace tarn
