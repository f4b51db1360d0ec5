#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text.h"

// Runs the scanner over a command line, returning the options taken and the words left.
static std::pair<std::vector<std::string>, std::vector<std::string>> scan(
    std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int argc = (int)words.size();
    OptionScanner scanner;
    std::vector<std::string> options, rest;
    while (char* option = nextOption(scanner, argc, argv.data())) options.push_back(option);
    EXPECT_EQ(scanner.argn, argc);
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

TEST(ReadDecimal, ReadsLikeAPercentDConversion) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"5", true, 5},
        {"  \t-12x", true, -12},
        {"+7", true, 7},
        {"0013", true, 13},
        {"", false, 0},
        {"x5", false, 0},
        {"-", false, 0},
        {"- 5", false, 0},
        {"+-1", false, 0},
        {"99999999999", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},
        {"4294967396", true, 2147483647},
        {"\n8", true, 8},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(readDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
