// Text tables for the reports of tarnstat and tarnleague: numbers with fixed decimals,
// counted nouns, and table lines with padded columns.
#pragma once

#include <string>
#include <vector>

// A number with a fixed count of decimals, never "-0.00".
std::string fixed(double value, int decimals);

// "1 run", "2 runs": the count and the noun, with an s unless the count is 1.
std::string counted(long long n, const char* noun);

// One line of a table: cells padded to the widths, text (left) columns left-aligned, numbers
// right-aligned, two blanks between columns, then the note (if any); no trailing blanks.
std::string tableLine(const std::string* cells, const int* widths, const bool* left, int columns,
                      const std::string& note);
std::string tableLine(const std::vector<std::string>& cells, const std::vector<int>& widths,
                      const std::vector<bool>& left);
