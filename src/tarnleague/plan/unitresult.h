// A finished unit of a league's plan: its result (the tally of its games and the log it
// vouches for), the text of its result file, the league of a plan's results, and the
// sequential test looked at unit by unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnleague/plan/plan.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/sprt.h"

namespace tarn {

// The log a result vouches for: its file name in the directory (empty when the unit kept no
// log), its length in bytes and its FNV-1a checksum, both of the file as it is stored.
struct LogRecord {
    std::string name;
    long long bytes = 0;
    std::uint64_t checksum = 0;
};

// A finished unit: its league, index, pair, the tally of its games from the pair's first
// side, each of its game pairs (in the order of its start states; a sampled league's units
// only, and none in a result of an older tarnleague), and its log.
struct UnitResult {
    std::string league;  // the key
    long long unit = 0;
    int first = 0, second = 0;
    long long states = 0;
    Tally tally;
    std::vector<PairOutcome> outcomes;
    LogRecord log;
};

// Whether a plan's units keep each game pair apart: a sampled league's do (their report
// resamples them), a league of every start state needs no resampling.
bool keepsOutcomes(const LeaguePlan& plan);

// A result file's text, one "key numbers" line each; the game pairs, where it has them, as
// the line half_points (a digit each, 0 to 4) and the line pair_diffs (their point
// differences) before the log's line.
std::string formatResult(const UnitResult& result);

// What reading a result file came to: the plan's unit of that index, a file that is no
// result of this program or does not add up, or the result of a unit of another league
// (another key, or another unit, pair or number of states).
enum class ResultRead { Ok, Damaged, Foreign };

ResultRead parseResult(const std::string& text, const LeaguePlan& plan, long long unit,
                       UnitResult& result);

// The sequential test of an Sprt plan, looked at after each unit in order from unit 0 (byUnit
// holds every unit's result, null while it is unfinished): it counts units up to the first
// unfinished one, or up to the first after which the LLR crosses a bound.
struct SprtProgress {
    long long units = 0;  // counted: units 0 .. units-1
    long long counts[PairOutcomes] = {};
    SprtResult result{};
    bool decided = false;    // a bound was crossed after the last unit counted
    bool exhausted = false;  // every unit was counted and no bound crossed
};
SprtProgress sprtProgress(const LeaguePlan& plan, const std::vector<const UnitResult*>& byUnit);

// The results by unit for sprtProgress: every unit of the plan, null for one not among them.
std::vector<const UnitResult*> resultsByUnit(const LeaguePlan& plan,
                                             const std::vector<UnitResult>& results);

// An empty league of the plan's players and cards, the pairs it does not play unscheduled.
League emptyLeague(const LeaguePlan& plan);

// Adds a unit's result to the league (enumerated under All).
void addResult(League& league, const LeaguePlan& plan, const UnitResult& result);

}  // namespace tarn
