// A status line on a terminal: one line on standard error, redrawn in place and replaced at
// the end by a result.
#pragma once

#include <cstdio>
#include <string>

namespace tarn {

// Draws text as the terminal's current line, over what the last call drew; final ends the
// line, so that later output starts below it.
void drawStatusLine(std::FILE* out, const std::string& text, bool final);

// The width of the terminal on fd in columns; 80 when it is unknown (no terminal, or one that
// does not say).
int terminalColumns(int fd);

// The start of text that fits in a line of columns without reaching its last column, so that
// the terminal never wraps it: at most columns - 1 characters (and at least one).
std::string fitToColumns(const std::string& text, int columns);

// A duration in whole seconds as M:SS, or H:MM:SS from an hour on.
std::string clockText(double seconds);

}  // namespace tarn
