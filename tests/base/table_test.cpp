/*
 * Pins the exact text of the table, CSV and JSON writers, whose cells arrive as strings while
 * parallel arrays of widths, sides or fields decide their layout.
 */
#include "base/table.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {

TEST(Fixed, RoundsToTheDecimalsAndNeverWritesMinusZero) {
    EXPECT_EQ(fixed(2.345, 1), "2.3");
    // -0.004 rounds to zero and loses its sign, while -0.005001 lies just past the half and
    // becomes -0.01.
    EXPECT_EQ(fixed(-0.004, 2), "0.00");
    EXPECT_EQ(fixed(-0.005001, 2), "-0.01");
    EXPECT_EQ(fixed(-0.0, 0), "0");
}

TEST(TableLine, PadsTextLeftAndNumbersRightAndDropsTrailingBlanks) {
    const std::string cells[] = {"ab", "7", ""};
    const int widths[] = {4, 3, 5};
    const bool left[] = {true, false, true};
    EXPECT_EQ(tableLine(cells, widths, left, 3, ""), "ab      7\n");
    // Two blanks part the columns, so the empty last cell and its gaps put 2 + 5 + 2 = 9 blanks
    // before the note.
    EXPECT_EQ(tableLine(cells, widths, left, 3, "note"), "ab      7         note\n");
}

TEST(CsvRow, QuotesOnlyTheFieldsThatNeedIt) {
    const std::string cells[] = {"plain", "a,b", "say \"hi\"", "two\nlines", ""};
    EXPECT_EQ(csvRow(cells, 5), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\n");
    const DataField fields[] = {{"x", JsonKind::String}, {"y_z", JsonKind::Number}};
    EXPECT_EQ(csvHeader(fields, 2), "x,y_z\n");
}

TEST(JsonObject, WritesEachCellAsItsColumnsKind) {
    const DataField fields[] = {{"name", JsonKind::String}, {"n", JsonKind::Number},
                                {"ok", JsonKind::Boolean},  {"no", JsonKind::Boolean},
                                {"gap", JsonKind::Number},  {"none", JsonKind::String}};
    const std::string cells[] = {"a\"b\\\x01\xff", "-1.50", "1", "0", "", ""};
    // A number's text is copied unchanged, so -1.50 keeps its zero; an empty number or string cell
    // becomes null.
    EXPECT_EQ(jsonObject(fields, cells, 6),
              "{\"name\": \"a\\\"b\\\\\\u0001\\u00ff\", \"n\": -1.50, \"ok\": true, "
              "\"no\": false, \"gap\": null, \"none\": null}");
}

TEST(JsonRows, PutEachObjectOnItsOwnLineAndCloseEmptyArraysAtOnce) {
    std::string rows = "[";
    // The separator depends on the row index: row 0 gets no comma before it.
    for (long long r = 0; r < 2; r++) rows += jsonRowSeparator(r) + std::string("{}");
    EXPECT_EQ(rows + jsonRowsEnd(2), "[\n    {},\n    {}\n  ]");
    EXPECT_EQ(std::string("[") + jsonRowsEnd(0), "[]");
}

}  // namespace tarn
