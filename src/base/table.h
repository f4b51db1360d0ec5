// The tables of the reports of tarnstat and tarnleague in their three forms: as text (numbers
// with fixed decimals, counted nouns, lines with padded columns), and as CSV and JSON rows.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tarn {

// The forms of a report.
enum class ReportForm { Text, Csv, Json };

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

// Writes text whole to out: a logged name or time may hold a NUL byte.
void putText(const std::string& text, std::FILE* out);

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// A JSON string: quotes, backslashes and control characters escaped, and a byte that is no
// part of a UTF-8 character given as the character of its value (U+0080 to U+00FF).
std::string jsonString(const std::string& text);

// A column of a table's CSV and JSON forms: its name, and how its cells stand in JSON.
enum class JsonKind { String, Number, Boolean };
struct DataField {
    const char* name;
    JsonKind kind;
};

// The CSV line of the column names.
std::string csvHeader(const DataField* fields, int count);

// A row's CSV line: its fields, quoted where they need it, between commas.
std::string csvRow(const std::string* cells, int count);

// A row's JSON object on one line, {"name": value, ...}: an empty cell is null, a number
// bare, a boolean true for "1" and false otherwise, a string quoted.
std::string jsonObject(const DataField* fields, const std::string* cells, int count);

// An array of row objects as the value of a member of the report's object, one object a
// line: what stands before the object of index row, and what closes an array of rows objects.
const char* jsonRowSeparator(long long row);
const char* jsonRowsEnd(long long rows);

}  // namespace tarn
