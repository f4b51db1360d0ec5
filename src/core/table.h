// Text tables for the reports of tarnstat and tarnleague: numbers with fixed decimals,
// counted nouns, table lines with padded columns, and the fields of their CSV and JSON forms.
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

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// A JSON string: quotes, backslashes and control characters escaped, and a byte that is no
// part of a UTF-8 character given as the character of its value (U+0080 to U+00FF).
std::string jsonString(const std::string& text);
