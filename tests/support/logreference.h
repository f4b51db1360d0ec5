// The straightforward readers of the log, the references that the fast ones of game/logformat
// and game/logwriter are checked against by the tests and the fuzzers: a line classified by
// copying it apart (parseLogFields's reference) and the read-back one character at a time
// (readLogSeed's).
#pragma once

#include <cstdio>
#include <string>

#include "game/logreader.h"
#include "game/logwriter.h"

namespace tarn {

// A line taken apart. key None means it is no line of the log; damage then says why.
struct LogLine {
    LogKey key = LogKey::None;
    std::string value;          // after the key and its blanks, trailing white space removed
    int first = 0, second = 0;  // the two numbers of MOVES and FINAL_SCORE; SEED's in first
    const char* damage = nullptr;
};

// Classifies a line: key, blanks, value; SEED lines exactly as tarn's read-back sees them.
LogLine parseLogLine(const RawLine& raw);

// Finds the next line of file that begins with key (after white space, followed by white
// space or the end) and copies its value (after white space, trailing white space kept) into
// buffer. Returns the value's length, -1 when no further line has the key (the file then
// stands at its end), -2 when the value and its terminator do not fit in capacity characters.
int readLogValue(std::FILE* file, const char* key, char* buffer, int capacity);

}  // namespace tarn
