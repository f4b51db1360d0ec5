// A status line on a terminal: one line on standard error, redrawn in place and replaced at
// the end by a result.
#pragma once

#include <cstdio>
#include <string>

// Draws text as the terminal's current line, over what the last call drew; final ends the
// line, so that later output starts below it.
void drawStatusLine(std::FILE* out, const std::string& text, bool final);

// A duration in whole seconds as M:SS, or H:MM:SS from an hour on.
std::string clockText(double seconds);
