// Game records in PGN, the form the common rating programs read: one record per game of a
// unit's log, with the seven tags (a placeholder where a tag does not apply), a comment
// with the game's start state and final score, and the result as the movetext.
#pragma once

#include <string>

namespace tarn {

// The records of every whole game in a unit's log text, player A as White. event names the
// league (its Event tag).
std::string pgnRecords(const std::string& logText, const std::string& event);

}  // namespace tarn
