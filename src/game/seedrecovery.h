// The starting seed of a run whose log holds none: tarn seeds a new log from the calendar
// time, taken just before it writes START_TIME (the log's read-back, and a wait for another
// run's lock, come between), so the seed is one of the seconds just before that text names.
// Each candidate is replayed against the logged moves; the one that replays them is the
// seed. The text is local time in a zone the log does not name: the reader's zone is tried
// first, then every zone there is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/logruns.h"
#include "game/runreplay.h"

namespace tarn {

// The seconds before and after the START_TIME text that may have seeded the run.
constexpr int SeedSecondsBefore = 10, SeedSecondsAfter = 1;

// The zones tried after the reader's own: every offset from UTC-12:00 to UTC+14:00 by
// quarter hours, the steps in which zones are set.
constexpr int EarliestZoneOffset = -12 * 3600, LatestZoneOffset = 14 * 3600, ZoneStep = 900;

// A calendar second that a START_TIME text names, and the zone it was read in.
struct NamedSecond {
    long long second;  // since the epoch
    bool localZone;    // in the reader's zone, else at offset seconds east of UTC
    int offset;
};

// The calendar seconds whose ctime text ("Tue Dec  5 14:03:12 1995") text is: in the reader's
// zone (two in the hour that a change of summer time repeats), then at every other offset.
// Empty when text is no such text.
std::vector<NamedSecond> secondsNamedBy(const std::string& text);

enum class Recovery {
    Found,      // one seed replays the run (seeds that give one first draw count as one)
    None,       // none of the candidates does
    Ambiguous,  // two that start different games do: nothing in the log tells them apart
    NoTime,     // START_TIME is no calendar time
};

struct RecoveredSeed {
    Recovery status = Recovery::None;
    std::uint32_t seed = 0, other = 0;  // Found: seed; Ambiguous: the first two found
    NamedSecond from{0, true, 0};       // Found: the START_TIME reading it came from
    ReplayResult replay{ReplayOutcome::Unchecked, ""};  // Found: the run replayed from seed
};

// Tries the seeds around the run's START_TIME, with cards cards a game and the players that
// players makes (as replayLoggedRun), in the reader's zone and, when none replays the run
// there and its first game is finished, in every zone. A candidate whose deal cannot give
// the first game's logged score is passed over without a replay.
// With a preparation, each replay is prepared first, and what it names sees the games.
RecoveredSeed recoverSeed(std::FILE* file, long long limit, const LoggedRun& run, int cards,
                          StrategyFactory& players, ReplayPreparation* preparation = nullptr);

// How the seed was found, for a report: "seed 1798744255, recovered from the start time"
// (and, in another zone, " read as UTC+05:30").
std::string recoveryNote(const RecoveredSeed& found);

}  // namespace tarn
