// Running a league's units on worker processes: each worker is forked once everything is set
// up and plays whole units through worker.h, taking the next unit of the list as it finishes
// one; the parent gathers their results, draws the progress line and stops the workers on
// an interrupt, a failure or a sequential test's decision.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/strategy.h"
#include "tarnleague/plan/unitresult.h"
#include "tarnleague/running/distancework.h"
#include "tarnleague/running/worker.h"

namespace tarn {

struct RunRequest {
    const LeaguePlan* plan = nullptr;
    const std::vector<std::uint32_t>* states = nullptr;  // startStates(plan)
    std::vector<Strategy*> players;                      // one per plan player, in order
    std::string dir;
    std::vector<long long> todo;  // the units to play, in the order they are handed out
    int jobs = 1;
    LogForm logs = LogForm::Plain;
    bool progress = false;      // draw the progress line on standard error (a terminal)
    int progressEvery = 0;      // else a progress line every so many seconds, 0 for none
    long long doneGames = 0;    // games of units finished before this run
    long long totalGames = -1;  // of the whole shard, -1 when open
    // The forfeits the units' games are to end on again (a check), by unit, if set.
    const std::map<long long, std::vector<ForcedForfeit>>* forced = nullptr;
    // Called in each worker as it starts, with its number from 1, and as it ends of itself
    // (not when it is killed), if set: what its players need of their own process.
    std::function<void(int worker)> workerStarts;
    std::function<void()> workerEnds;
    // The distances' parts to solve, if set: handed out first, before the units, since they
    // take longest.
    const DistanceWork* distance = nullptr;
};

enum class RunEnd {
    Finished,     // every unit of the list is done, or the sequential test decided
    Interrupted,  // by SIGINT or SIGTERM
    Failed        // a unit could not be written, or a worker died
};

// Why a run failed: the unit and step with its errno value, or a worker's end.
struct RunFailure {
    long long unit = -1;
    std::string file;  // the file at fault when it is no unit's log (a distances' part)
    std::string step;
    int error = 0;
    int workerPid = 0, workerStatus = 0;  // a worker that died (wait status)
};

// Plays the units of the request (and solves its distances' parts); finished gets the result of
// every unit done (those of earlier runs it already holds count for the progress line's leader and
// the sequential test, which is looked at as units finish: byUnit order, see sprtProgress).
RunEnd runUnits(const RunRequest& request, std::vector<UnitResult>& finished, RunFailure& failure);

}  // namespace tarn
