// A league's output directory: its plan file, and one log and one result file per finished
// unit of work.
//
//     DIR/league.plan      the plan (plan.h's formatPlan)
//     DIR/u000017.log      unit 17's games in the log format of tarn, a SEED line before each,
//                          after the line LEAGUE_UNIT 17 <league key> (u000017.log.gz: the
//                          same, compressed; no log at all when the league keeps none)
//     DIR/u000017.result   unit 17's tally and its log's name, length and checksum
//                          (unitresult.h's formatResult)
//     DIR/u000017.cost     what unit 17's games cost its players in time (unitcost.h)
//     DIR/d000040.distance the distances' values of some deals, from deal 40 on
//                          (distanceparts.h), when --distance asked for them
//     DIR/NAME.stderr      an outside player's standard error (NAME.K.stderr: worker K's)
//
// Every file is written to a temporary name (NAME.tmp.PID) and renamed into place. A unit's
// cost is renamed first, its result next and its log last: a unit is finished exactly when
// its result and the log it names exist, so the logs in DIR are always the games counted; a
// cost without its result is a leftover.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/logformat.h"
#include "tarnleague/plan/unitcost.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

std::string planPath(const std::string& dir);
std::string unitLogPath(const std::string& dir, long long unit);
std::string unitResultPath(const std::string& dir, long long unit);
// The name of unit's log in the form (in the directory), "" for LogForm::None.
std::string unitLogName(long long unit, LogForm form);
// A temporary name for a file of this process.
std::string temporaryPath(const std::string& path);

// Whether path names one of a league's own files (its plan, a unit's log or result, or their
// temporary names) in a directory that holds a league's plan or is one of dirs; a symlink is
// judged by the file it names as well.
bool isLeagueFile(const std::string& path, const std::vector<std::string>& dirs);

// Creates the directory (and its parents) if needed; 0 or an errno value.
int makeDirectory(const std::string& dir);

// Writes a file whole and flushes it to the disk (it is created or emptied first); 0 or an
// errno value, with the step that failed in step when it is given ("create", "write" or
// "sync"). A file that could not be written is removed.
int writeFileSynced(const std::string& path, const std::string& text, const char** step = nullptr);

// Writes a file under a temporary name, flushed to the disk, then renames it into place; 0 or
// an errno value.
int writeFileAtomically(const std::string& path, const std::string& text);

// Reads a whole file; 0 or an errno value (ENOENT when it does not exist).
int readWholeFile(const std::string& path, std::string& text);

// Reads a unit's log, plain or gzip (inflated as it is read, in the same memory whatever its
// size), line by line: each line goes to take (a last line cut short too, marked so) until
// take returns false. 0, or -1 with why ("cannot read PATH: ...").
int readUnitLogLines(const std::string& path, const std::function<bool(const RawLine&)>& take,
                     std::string& why);

enum class PlanRead { Ok, Missing, Unreadable, Damaged };

// Reads the directory's plan; error holds the errno value of Unreadable.
PlanRead readPlanFile(const std::string& dir, LeaguePlan& plan, int& error);

// Why a unit found in the directory does not count.
enum class UnitTrouble {
    Damaged,            // its result cannot be read, does not add up or names another log
    Foreign,            // its result is of another league, or of another unit
    LogDisagrees,       // its log's length is not the one its result records
    ChecksumDisagrees,  // its log's checksum is not the one its result records
    FoundWrong,         // --check found it wrong (league.damaged lists it)
};

struct TroubledUnit {
    long long unit = 0;
    UnitTrouble trouble = UnitTrouble::Damaged;
    std::string file;  // the file at fault, its path
};

// The finished units of the plan's shard in a directory, by unit order, and the units of the
// shard whose files are there but do not count. A result whose log is missing is a unit
// that was not finished (its run was interrupted between the two renames).
struct Finished {
    std::vector<UnitResult> results;
    std::vector<TroubledUnit> troubled;
};

// Reads the finished units; 0 or the errno value of a directory that cannot be read. With
// verify, each log's checksum is compared as well (its bytes are read), and the units that
// --check found wrong do not count.
int readFinished(const std::string& dir, const LeaguePlan& plan, Finished& finished,
                 bool verify = false);

// A file's length and checksum (64-bit FNV-1a), read in blocks; false when it cannot be read
// or is no regular file.
bool readLengthAndChecksum(const std::string& path, long long& length, std::uint64_t& checksum);

// The units --check found wrong are kept in DIR/league.damaged, one "unit N" line each after
// the line "tarnleague damaged 1", until they are played again. Writes the list (an empty one
// removes the file); 0 or an errno value.
int keepDamagedUnits(const std::string& dir, const std::vector<long long>& units);

// The units the directory's league.damaged lists (none when there is no such file).
std::vector<long long> damagedUnits(const std::string& dir);

// Whether the directory holds files of a league's units (logs, results or their temporary
// files); 0 or the errno value of a directory that cannot be read.
int holdsUnits(const std::string& dir, bool& holds);

// The path of the part of the distances' values that starts at the deal.
std::string distancePartPath(const std::string& dir, long long firstDeal);

// The names of the parts of the distances' values in the directory, in order; 0 or an errno
// value.
int listDistanceParts(const std::string& dir, std::vector<std::string>& names);

// Removes what an interrupted run left: temporary files and results whose log is missing.
// Returns 0 or the errno value of the first failure.
int tidyDirectory(const std::string& dir);

// Reads a unit's cost file; false when there is none (a unit played before costs were kept)
// or it cannot be read.
bool readUnitCost(const std::string& dir, long long unit, UnitCost& cost);

// Removes a unit's log (first, in every form), its result and its cost; 0 or an errno value.
int removeUnit(const std::string& dir, long long unit);

// Locks the directory for one run; the lock is held until every process that shares the
// descriptor has ended. Returns the descriptor, or -1 with error set (EWOULDBLOCK when
// another run holds it and wait is false).
int lockDirectory(const std::string& dir, bool wait, int& error);

}  // namespace tarn
