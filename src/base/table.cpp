/*
 * Builds output text from cells already turned into strings: padded table lines, CSV rows and JSON
 * objects. The CSV and JSON writers walk the same array of fields, so cells must stand in field
 * order and number at least count. The text is returned to the caller, and only putText writes to
 * a stream.
 */
#include "base/table.h"

#include <algorithm>
#include <memory>

#include "base/text.h"

namespace tarn {

std::string fixed(double value, int decimals) {
    std::string text = format("%.*f", decimals, value);
    // At two decimals -0.004 formats as "-0.00"; with no digit but 0 in the text, the sign is
    // dropped.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string counted(long long n, const char* noun) {
    return format("%lld %s%s", n, noun, n == 1 ? "" : "s");
}

std::string tableLine(const std::string* cells, const int* widths, const bool* left, int columns,
                      const std::string& note) {
    std::string line;
    for (int c = 0; c < columns; c++) {
        if (c > 0) line += "  ";
        // Widths count bytes, not characters. A cell wider than its column gets no padding and is
        // not cut, so it pushes the rest of its line to the right.
        std::string pad((size_t)std::max(0, widths[c] - (int)cells[c].size()), ' ');
        line += left[c] ? cells[c] + pad : pad + cells[c];
    }
    if (!note.empty()) line += "  " + note;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

std::string tableLine(const std::vector<std::string>& cells, const std::vector<int>& widths,
                      const std::vector<bool>& left) {
    // std::vector<bool> packs its bits and has no bool array to point at, so the flags are copied
    // into one.
    std::unique_ptr<bool[]> flags(new bool[left.size()]);
    std::copy(left.begin(), left.end(), flags.get());
    return tableLine(cells.data(), widths.data(), flags.get(), (int)cells.size(), "");
}

void putText(const std::string& text, std::FILE* out) {
    std::fwrite(text.data(), 1, text.size(), out);
}

std::string csvField(const std::string& text) {
    // Only a comma, a quote or a line break forces quoting; inside the quotes, each quote is
    // doubled.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The length of the UTF-8 sequence that starts at p, of at most n bytes; 0 for none.
static size_t utf8Length(const unsigned char* p, size_t n) {
    // Bytes 0x80 to 0xc1 can't start a valid sequence, and those from 0xf5 up would pass U+10FFFF.
    size_t length = p[0] < 0xc2 ? 0 : p[0] < 0xe0 ? 2 : p[0] < 0xf0 ? 3 : p[0] < 0xf5 ? 4 : 0;
    if (length == 0 || length > n) return 0;
    for (size_t i = 1; i < length; i++)
        if ((p[i] & 0xc0) != 0x80) return 0;
    // The second byte alone reveals a three- or four-byte form that is too long, a surrogate, or a
    // value above U+10FFFF.
    bool overlongOrSurrogate = (p[0] == 0xe0 && p[1] < 0xa0) || (p[0] == 0xed && p[1] >= 0xa0) ||
                               (p[0] == 0xf0 && p[1] < 0x90) || (p[0] == 0xf4 && p[1] >= 0x90);
    return overlongOrSurrogate ? 0 : length;
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    const unsigned char* p = (const unsigned char*)text.data();
    for (size_t i = 0; i < text.size();) {
        unsigned char c = p[i];
        size_t length = c < 0x80 ? 1 : utf8Length(p + i, text.size() - i);
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + (char)c;
        else if (c < 0x20 || length == 0)
            quoted += format("\\u%04x", c);
        else
            quoted.append(text, i, length);
        i += length == 0 ? 1 : length;
    }
    return quoted + "\"";
}

std::string csvHeader(const DataField* fields, int count) {
    std::string line;
    for (int c = 0; c < count; c++) line += (c > 0 ? "," : "") + std::string(fields[c].name);
    return line + "\n";
}

std::string csvRow(const std::string* cells, int count) {
    std::string line;
    for (int c = 0; c < count; c++) line += (c > 0 ? "," : "") + csvField(cells[c]);
    return line + "\n";
}

// A cell as a JSON value of its column's kind.
static std::string jsonValue(const DataField& field, const std::string& cell) {
    // An empty cell means no value in a column of any kind, so an empty string can't be told from
    // a missing one.
    if (cell.empty()) return "null";
    switch (field.kind) {
        case JsonKind::Number:
            // Copied unquoted, so the cell must already be a valid JSON number.
            return cell;
        case JsonKind::Boolean:
            return cell == "1" ? "true" : "false";
        case JsonKind::String:
            break;
    }
    return jsonString(cell);
}

std::string jsonObject(const DataField* fields, const std::string* cells, int count) {
    std::string object = "{";
    for (int c = 0; c < count; c++)
        object += format("%s\"%s\": ", c > 0 ? ", " : "", fields[c].name) +
                  jsonValue(fields[c], cells[c]);
    return object + "}";
}

// The separator goes before its row, so row 0 gets no comma and no row needs to know whether it is
// the last.
const char* jsonRowSeparator(long long row) {
    return row > 0 ? ",\n    " : "\n    ";
}

const char* jsonRowsEnd(long long rows) {
    return rows > 0 ? "\n  ]" : "]";
}

}  // namespace tarn
