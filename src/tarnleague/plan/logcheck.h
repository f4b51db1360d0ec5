// Checking a unit's stored log against its result: the bytes against the length and checksum
// the result records, the first line against the unit and its league, and the games against
// the games played again from the same start states. A log is read as it stands on disk,
// never whole into memory.
#pragma once

#include <string>
#include <vector>

#include "game/forfeit.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

enum class LogCheck {
    Agrees,
    OtherLength,    // the file's length is not the one recorded
    OtherChecksum,  // its checksum is not the one recorded
    NotGzip,        // a .gz log that cannot be uncompressed (or this build lacks zlib)
    OtherHeader,    // its first line is not this unit's LEAGUE_UNIT line
    OtherGames      // its games are not the games played again
};

// What the check found, for the message after the file's name.
const char* logCheckText(LogCheck check);

// Checks a unit's stored log at path against its result: its length and checksum (read in
// blocks), then its first line (inflated when it is compressed).
LogCheck checkStoredLog(const std::string& path, const LeaguePlan& plan, const UnitResult& result);

// Whether the log at path holds the lines of text but for the values of their time and clock
// lines; read line by line, in the same memory whatever the log holds.
bool holdsGamesOf(const std::string& path, const std::string& text);

// A forfeit of a unit's stored log: the game's place in the unit (from 0), the turn (from 1)
// at which the side (0 A, 1 B) forfeited, and the kind; a check plays the game again to end
// there the same way.
struct ForcedForfeit {
    long long game = 0;
    int turn = 0, side = 0;
    Forfeit kind = Forfeit::None;
};

// The forfeits of the unit's log at path, in order (none when it cannot be read).
std::vector<ForcedForfeit> forfeitsOfLog(const std::string& path);

}  // namespace tarn
