/*
 * Checks the shared random source against hand-worked values of its recurrence, and the helpers
 * that read a command line. nextOption is called until it returns null and takes option words out
 * of argv as it goes; readDecimal returns success and hands the value back through its second
 * argument. The generator's state and the scan position argn are globals, so they are set before a
 * test relies on them.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Values worked out by hand from state = ((state * 8121 + 28411) mod 2^32) mod 134456.
TEST(RandomSource, FollowsTheRecurrenceFromASmallSeed) {
    setRandomSeed(1);
    EXPECT_EQ(uniformRandom(), 36532 / 134456.0);
    EXPECT_EQ(uniformRandom(), 94847 / 134456.0);
    EXPECT_EQ(uniformRandom(), 116930 / 134456.0);
    EXPECT_EQ(getRandomSeed(), 116930u);
}

TEST(RandomSource, WrapsModulo2To32BeforeTheFirstReduction) {
    // 1000000 * 8121 + 28411 = 8121028411, minus 2^32 = 3826061115, mod 134456 = 115635
    // (without the wrap it would be 20467).
    setRandomSeed(1000000);
    EXPECT_EQ(uniformRandom(), 115635 / 134456.0);
    // 4294967295 is -1 modulo 2^32: -8121 + 28411 = 20290.
    setRandomSeed(4294967295u);
    uniformRandom();
    EXPECT_EQ(getRandomSeed(), 20290u);
}

TEST(RandomSource, StaysBelowOne) {
    setRandomSeed(0);
    // The state takes 134456 values, so 200000 draws are enough to run through the whole cycle
    // that seed 0 leads into.
    for (int i = 0; i < 200000; i++) ASSERT_LT(uniformRandom(), 1.0);
}

// Runs the scanner over a command line, returning the options taken and the words left.
static std::pair<std::vector<std::string>, std::vector<std::string>> scan(
    std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int argc = (int)words.size();
    // argn outlives a scan; without this reset a second scan would start where the last one
    // stopped.
    argn = 0;
    std::vector<std::string> options, rest;
    while (char* option = nextOption(argc, argv.data())) options.push_back(option);
    // argc is lowered for each option taken, so 7 words with three options end the scan at 4.
    EXPECT_EQ(argn, argc);
    for (int i = 0; i < argc; i++) rest.push_back(argv[i]);
    return {options, rest};
}

TEST(NextOption, TakesOptionsOutWhereverTheyStand) {
    auto [options, rest] = scan({"tarn", "-n2", "random", "-", "-v", "match", "-c5"});
    EXPECT_EQ(options, (std::vector<std::string>{"-n2", "-v", "-c5"}));
    EXPECT_EQ(rest, (std::vector<std::string>{"tarn", "random", "-", "match"}));
}

TEST(NextOption, ExaminesTheProgramNameToo) {
    auto [options, rest] = scan({"-x", "a"});
    EXPECT_EQ(options, (std::vector<std::string>{"-x"}));
    EXPECT_EQ(rest, (std::vector<std::string>{"a"}));
}

// Reading stops at the first character after the digits, and values beyond int stop at its limits:
// 4294967396 is 2^32 + 100 and must not come out as 100.
TEST(ReadDecimal, ReadsLikeAPercentDConversion) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"5", true, 5},          {"  \t-12x", true, -12},  {"+7", true, 7},
        {"0013", true, 13},      {"", false, 0},           {"x5", false, 0},
        {"-", false, 0},         {"- 5", false, 0},        {"+-1", false, 0},
        {"99999999999", true, 2147483647},                 {"-99999999999", true, -2147483647 - 1},
        {"4294967396", true, 2147483647},                  {"\n8", true, 8},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(readDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
