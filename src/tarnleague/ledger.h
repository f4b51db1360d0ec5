// A league's output directory: its plan file, and one log and one result file per finished
// unit of work.
//
//     DIR/league.plan      the plan (league.h's formatPlan)
//     DIR/u000017.log      unit 17's games in the log format of tarn, a SEED line before each
//     DIR/u000017.result   unit 17's tally (league.h's formatResult)
//
// Every file is written to a temporary name (NAME.tmp.PID) and renamed into place. A unit's
// result is renamed first and its log last: a unit is finished exactly when its log exists
// (and its result, which came before it), so the logs in DIR are always the games counted.
#pragma once

#include <string>
#include <vector>

#include "league.h"

std::string planPath(const std::string& dir);
std::string unitLogPath(const std::string& dir, long long unit);
std::string unitResultPath(const std::string& dir, long long unit);
// A temporary name for a file of this process.
std::string temporaryPath(const std::string& path);

// Creates the directory (and its parents) if needed; 0 or an errno value.
int makeDirectory(const std::string& dir);

// Writes a file under a temporary name, flushed to the disk, then renames it into place; 0 or
// an errno value.
int writeFileAtomically(const std::string& path, const std::string& text);

// Reads a whole file; 0 or an errno value (ENOENT when it does not exist).
int readWholeFile(const std::string& path, std::string& text);

enum class PlanRead { Ok, Missing, Unreadable, Damaged };

// Reads the directory's plan; error holds the errno value of Unreadable.
PlanRead readPlanFile(const std::string& dir, LeaguePlan& plan, int& error);

// The finished units of the plan's shard in a directory, by unit order; damaged lists the
// units whose result exists beside their log but cannot be read or is not the plan's.
struct Finished {
    std::vector<UnitResult> results;
    std::vector<long long> damaged;
};

// Reads the finished units; 0 or the errno value of a directory that cannot be read.
int readFinished(const std::string& dir, const LeaguePlan& plan, Finished& finished);

// Removes what an interrupted run left: temporary files and results without their log.
// Returns 0 or the errno value of the first failure.
int tidyDirectory(const std::string& dir);

// Removes a unit's log (first) and its result; 0 or an errno value.
int removeUnit(const std::string& dir, long long unit);

// Locks the directory for one run; the lock is held until every process that shares the
// descriptor has ended. Returns the descriptor, or -1 with error set (EWOULDBLOCK when
// another run holds it and wait is false).
int lockDirectory(const std::string& dir, bool wait, int& error);
