// Game records in PGN, the form the common rating programs read: one record per game of a
// unit's log, with the seven tags (a placeholder where a tag does not apply), a comment
// with the game's start state and final score, and the result as the movetext.
#pragma once

#include <string>

#include "game/logformat.h"

namespace tarn {

// What a log read line by line has shown of the game under way.
struct PgnReading {
    std::string event;                // the league, its Event tag
    std::string seed;                 // of the last SEED line
    std::string start, white, black;  // of the game under way: the SEED before it, the players
    int scoreA = 0, scoreB = 0;
    bool scored = false;
    long long games = 0;  // records written
};

// Takes the log's next whole line (one that a newline ended); appends to records the record
// of the game it ends, player A as White.
void readPgnLine(PgnReading& reading, const RawLine& line, std::string& records);

// The records of every whole game in a unit's log text. event names the league.
std::string pgnRecords(const std::string& logText, const std::string& event);

}  // namespace tarn
