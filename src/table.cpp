/*
 * Builds report text: numbers, counted nouns and padded table lines. The vector form of tableLine
 * hands its data to the array form, which does the layout.
 */
#include "table.h"

#include <algorithm>
#include <memory>

#include "base.h"

std::string fixed(double value, int decimals) {
    std::string text = format("%.*f", decimals, value);
    // The sign goes only when nothing but zeros follows: -0.004 with two decimals becomes 0.00,
    // while -0.01 keeps it.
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
        // A cell wider than its column gets no padding and is not cut.
        std::string pad((size_t)std::max(0, widths[c] - (int)cells[c].size()), ' ');
        line += left[c] ? cells[c] + pad : pad + cells[c];
    }
    if (!note.empty()) line += "  " + note;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

std::string tableLine(const std::vector<std::string>& cells, const std::vector<int>& widths,
                      const std::vector<bool>& left) {
    // A vector of bool packs its flags, so they are copied to a plain array.
    std::unique_ptr<bool[]> flags(new bool[left.size()]);
    std::copy(left.begin(), left.end(), flags.get());
    return tableLine(cells.data(), widths.data(), flags.get(), (int)cells.size(), "");
}
