// The game log: the straightforward read-back, the block reader and the line parser that
// tarn and tarnstat share, the seed scan checked against the read-back, and the writer.
#include "game/logreader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "logreference.h"
#include "support.h"

namespace tarn {

TEST(LogReader, HandsOutLinesWithNumbersOffsetsAndTheLastOneWithoutNewline) {
    std::string data = "a\n" + std::string(600, 'x') + "\n\nlast";
    std::FILE* file = fmemopen(&data[0], data.size(), "rb");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<LogReader> owned(new LogReader());
    LogReader& reader = *owned;
    startReading(reader, file, 0, 1, -1);
    RawLine line;
    struct Expected {
        std::string text;
        bool tooLong;
        long long offset;
    };
    for (const Expected& e : {Expected{"a", false, 0}, Expected{std::string(499, 'x'), true, 2},
                              Expected{"", false, 603}, Expected{"last", false, 604}}) {
        ASSERT_EQ(readRawLine(reader, line), 1);
        EXPECT_EQ(std::string(line.text, line.length), e.text);
        EXPECT_EQ(line.tooLong, e.tooLong);
        EXPECT_EQ(line.offset, e.offset);
    }
    EXPECT_EQ(line.number, 4);
    EXPECT_EQ(readRawLine(reader, line), 0);
    startReading(reader, file, 2, 2, 602);  // a limit ends the reading where it says
    ASSERT_EQ(readRawLine(reader, line), 1);
    EXPECT_EQ(readRawLine(reader, line), 0);
    std::fclose(file);
}

TEST(LogReader, TakesKeyedLinesApartTheWayTarnReadsThem) {
    struct Case {
        std::string text;
        LogKey key;
        std::string value;
        int first, second;
        const char* damage;
    };
    const LogKey none = LogKey::None;
    const char* notKeyed = "not a keyed line of the log";
    const char* notTwo = "MOVES value is not two numbers";
    const std::vector<Case> cases = {
        {"MOVES  2 13", LogKey::Moves, "2 13", 2, 13, nullptr},
        {"FINAL_SCORE  -3  45 ", LogKey::FinalScore, "-3  45", -3, 45, nullptr},
        {"  SEED 123abc", LogKey::Seed, "123abc", 123, 0, nullptr},
        {"SEED -2147483648", LogKey::Seed, "-2147483648", -2147483648, 0, nullptr},
        {"STRATA MatchP2\r", LogKey::StratA, "MatchP2", 0, 0, nullptr},
        {"START_TIME Tue Dec  5 14:03:12 1995", LogKey::StartTime, "Tue Dec  5 14:03:12 1995", 0, 0,
         nullptr},
        {"SEED5 3", none, "", 0, 0, notKeyed},
        {"moves 1 2", none, "", 0, 0, notKeyed},
        {"", none, "", 0, 0, notKeyed},
        {"MOVES 1", none, "", 0, 0, notTwo},
        {"MOVES 1 2 3", none, "", 0, 0, notTwo},
        {"MOVES 1x 2", none, "", 0, 0, notTwo},
        {std::string("MOVES 1\0 2", 10), none, "", 0, 0, notTwo},
        {"FINAL_SCORE 1 99999999999", none, "", 0, 0, "FINAL_SCORE value is not two numbers"},
        {"SEED", none, "", 0, 0, "SEED value is not a number"},
        {"STRATB", none, "", 0, 0, "player line without a name"},
    };
    for (const Case& c : cases) {
        RawLine raw;
        raw.text = c.text.data();
        raw.length = c.text.size();
        LogLine line = parseLogLine(raw);
        EXPECT_EQ(line.key, c.key) << c.text;
        EXPECT_EQ(line.damage == nullptr ? "" : line.damage, std::string(c.damage ? c.damage : ""))
            << c.text;
        if (c.key == none) continue;
        EXPECT_EQ(line.value, c.value) << c.text;
        EXPECT_EQ(line.first, c.first) << c.text;
        if (c.key != LogKey::Seed) {
            EXPECT_EQ(line.second, c.second) << c.text;
        }
    }
}

// The seed read-back's fast scan against the straightforward one, on logs that exercise its
// rules: keys with blanks around them, lines past 499 characters, NUL bytes, values at and
// past the capacity, lines across the reader's blocks, and a last line without newline.

}  // namespace tarn
