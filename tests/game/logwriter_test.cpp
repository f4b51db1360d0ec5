// The game log: the straightforward read-back, the block reader and the line parser that
// tarn and tarnstat share, the seed scan checked against the read-back, and the writer.
#include "game/logwriter.h"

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

TEST(LogReadBack, FindsKeyedLinesInOrder) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    writeFile(path, "SEED 1\nSEEDS 2\nSEED5 3\n  \tSEED\t44 \nxSEED 9\nSEED 123abc\nSEED");
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char buffer[30];
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 1);
    EXPECT_STREQ(buffer, "1");
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 3);
    EXPECT_STREQ(buffer, "44 ");
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 6);
    EXPECT_STREQ(buffer, "123abc");
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 0);  // the unterminated last line
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), -1);
    std::fclose(file);
    EXPECT_EQ(readLogValue(nullptr, "SEED", buffer, 30), -1);  // not open
}

TEST(LogReadBack, ReportsAValueThatDoesNotFit) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    writeFile(path, "SEED " + std::string(29, '7') + "\nSEED " + std::string(30, '7') + "\n" +
                        "SEED " + std::string(600, '8') + "SEED 5\nSEED 6\n");
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char buffer[30];
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 29);
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), -2);
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), -2);  // a long line stays one line
    EXPECT_EQ(readLogValue(file, "SEED", buffer, 30), 1);
    EXPECT_STREQ(buffer, "6");
    std::fclose(file);
}

TEST(LogWrite, AddsTheNewlineAndAppendsAfterTheReadBack) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    writeFile(path, "SEED 9\n");
    GameLog log;
    ASSERT_EQ(openLog(log, path.c_str()), LogOpen::Opened);
    std::uint32_t seed = 0;
    ASSERT_TRUE(readLogSeed(log, seed));
    EXPECT_EQ(seed, 9u);
    writeLogLine(log, "START_TIME", "Tue Dec  5 14:03:12 1995\n");
    writeLogLine(log, "STRATA", "random");
    writeLogLine(log, "EMPTY", "");
    EXPECT_TRUE(closeLog(log));
    EXPECT_EQ(readFile(path),
              "SEED 9\nSTART_TIME Tue Dec  5 14:03:12 1995\nSTRATA random\nEMPTY \n");
    writeLogLine(log, "AFTER", "close");  // closed: nothing happens
    EXPECT_TRUE(closeLog(log));
    EXPECT_EQ(readFile(path).find("AFTER"), std::string::npos);
}

TEST(LogReadBack, TheSeedScanAgreesWithTheStraightforwardReadBack) {
    std::string block(1 << 16, 'x');
    const std::vector<std::string> logs = {
        "SEED 1\nSEEDS 2\nSEED5 3\n  \tSEED\t44 \nxSEED 9\nSEED 123abc\n",
        "SEED 1\n" + std::string(600, ' ') + "SEED 7\nSEED 3",
        std::string("SEED 1\nSEED 2\0 9\n\0SEED 5\n", 24),
        "SEED " + std::string(28, '1') + " \n",
        "SEED 12" + std::string(35, ' ') + "\n",
        "SEED -2147483648\nSEED 99999999999\n",
        block.substr(0, (1 << 16) - 3) + "\nSEED 8\n" + block + "\nSEED 6",
        "SEED 4\nSEED\n",
        "SEED 4\nMOVES  1",
        "",
        // Lines with a 'D' that are no SEED lines, and the key's 'D' about the 499th character.
        "START_TIME Tue Dec 22\nSEED 5\nEND_TIME Dec\nDDD SEED 3\nD\n",
        std::string(495, ' ') + "SEED 4\nSEED 2\n" + std::string(496, '\t') + "SEED 4\n",
        // A block that ends with its newline; lines over two blocks and more; a SEED line
        // that goes on into the next block.
        block.substr(0, (1 << 16) - 1) + "\nSEED 3\n",
        "SEED 1\n" + std::string(3 << 16, 'D') + "\nSEED 9\n" + block + block + "SEED 2",
        block.substr(0, (1 << 16) - 8) + "\nSEED 6" + std::string(600, ' ') + "\nSEED 4 ",
    };
    for (const std::string& content : logs) {
        TempDir dir;
        std::string path = dir.file("tarn.log");
        writeFile(path, content);
        std::FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        std::uint32_t expected = 77;
        bool expectedOk = true;
        char buffer[SeedCapacity];
        for (int length;
             expectedOk && (length = readLogValue(file, "SEED", buffer, SeedCapacity)) != -1;) {
            int value = 0;
            expectedOk = length != -2 && readDecimal(buffer, value);
            if (expectedOk) expected = (std::uint32_t)value;
        }
        std::fclose(file);
        GameLog log;
        ASSERT_EQ(openLog(log, path.c_str()), LogOpen::Opened);
        std::uint32_t seed = 77;
        EXPECT_EQ(readLogSeed(log, seed), expectedOk) << content.substr(0, 60);
        if (expectedOk) {
            EXPECT_EQ(seed, expected) << content.substr(0, 60);
        }
        EXPECT_EQ(log.endsMidLine, !content.empty() && content.back() != '\n');
        closeLog(log);
    }
}

// Each game's lines reach the file in one piece when the game ends: none of them is written
// while it is played.
TEST(LogWrite, WritesAGameWhenItEnds) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    GameLog log;
    ASSERT_EQ(openLog(log, path.c_str()), LogOpen::Opened);
    log.moveMade(2, 13);
    log.moveMade(-1, 100);
    EXPECT_EQ(readFile(path), "");
    log.gameEnds(4, -2);
    EXPECT_EQ(readFile(path), "MOVES  2 13\nMOVES -1 100\nFINAL_SCORE   4  -2\n");
    log.moveMade(1, 1);
    std::time_t zero = 0;
    writeEndLines(log, zero, 41, 4294967295u);  // the game under way, then the end lines
    EXPECT_TRUE(closeLog(log));
    std::string text = readFile(path);
    EXPECT_EQ(text.substr(text.find("MOVES  1  1")), "MOVES  1  1\nEND_TIME " +
                                                         std::string(std::ctime(&zero)) +
                                                         "END_CLOCK 41      0.410\nSEED -1\n");
}

TEST(LogWrite, HoldsTheLinesOfALeagueUnitWithTheirOwnTimes) {
    // No file: every line is held for the owner, each time and clock line of its own value
    // (the same second or tick twice, then others).
    GameLog log;
    log.holdLines = true;
    const std::time_t times[] = {86400, 86400, 86401, 0};
    const std::uint32_t ticks[] = {5, 5, 700, 5};
    std::string expected;
    for (int k = 0; k < 4; k++) {
        writeStartLines(log, times[k], ticks[k], "t000", "random");
        log.moveMade(1, 2);
        log.gameEnds(0, 1);
        writeEndLines(log, times[k], ticks[k], 7);
        std::string time = std::ctime(&times[k]);
        std::string clock = format("%ld %10.3f\n", (long)ticks[k], ticks[k] * 0.01);
        expected += "START_TIME " + time + "START_CLOCK " + clock +
                    "STRATA t000\nSTRATB random\nMOVES  1  2\nFINAL_SCORE   0   1\n" + "END_TIME " +
                    time + "END_CLOCK " + clock + "SEED 7\n";
    }
    EXPECT_EQ(log.pending, expected);
    EXPECT_TRUE(closeLog(log));
}

// Lines are put together in a buffer of their own before they reach the pending ones: names
// and values of any length come out whole, in order, each line once.
TEST(LogWrite, LinesOfAnyLengthComeOutWholeInOrder) {
    const std::string names[] = {"", "t000", std::string(120, 'a'), std::string(250, 'b'),
                                 std::string(300, 'c')};
    std::time_t zero = 0;
    std::string time = std::ctime(&zero);
    for (const std::string& a : names)
        for (const std::string& b : names) {
            GameLog log;
            log.holdLines = true;
            writeNumberLine(log, LogKey::Seed, -2147483647L - 1);
            writeStartLines(log, zero, 3, a.c_str(), b.c_str());
            writeLogLine(log, "LONG", (b + a + "\n").c_str());
            writeNumberLine(log, LogKey::Seed, 0);
            EXPECT_EQ(log.pending, "SEED -2147483648\nSTART_TIME " + time +
                                       "START_CLOCK 3      0.030\nSTRATA " + a + "\nSTRATB " + b +
                                       "\nLONG " + b + a + "\nSEED 0\n")
                << a.size() << " " << b.size();
        }
}

}  // namespace tarn
