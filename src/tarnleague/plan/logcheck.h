// Checking a unit's stored log against its result: the bytes against the length and checksum
// the result records, the first line against the unit and its league, and the games against
// the games played again from the same start states.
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

// Checks the stored bytes of a unit's log against its result; text gets the log's text
// (uncompressed) when it agrees.
LogCheck checkStoredLog(const std::string& bytes, const LeaguePlan& plan, const UnitResult& result,
                        std::string& text);

// A forfeit of a unit's stored log: the game's place in the unit (from 0), the turn (from 1)
// at which the side (0 A, 1 B) forfeited, and the kind; a check plays the game again to end
// there the same way.
struct ForcedForfeit {
    long long game = 0;
    int turn = 0, side = 0;
    Forfeit kind = Forfeit::None;
};

// The forfeits of a unit's log text, in order.
std::vector<ForcedForfeit> forfeitsOfLog(const std::string& text);

// Whether two logs hold the same lines but for the values of their time and clock lines.
bool sameGames(const std::string& a, const std::string& b);

}  // namespace tarn
