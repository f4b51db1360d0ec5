/*
 * Runs nextOption over command lines that mix options with plain words and checks both results:
 * the options it hands back, in order, and the words it leaves in argv.
 */
#include "tarn/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {

// Runs the scanner over a command line, returning the options taken and the words left.
static std::pair<std::vector<std::string>, std::vector<std::string>> scan(
    std::vector<std::string> words) {
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must stay unchanged while argv is in
    // use.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int argc = (int)words.size();
    OptionScanner scanner;
    std::vector<std::string> options, rest;
    while (char* option = nextOption(scanner, argc, argv.data())) options.push_back(option);
    EXPECT_EQ(scanner.argn, argc);
    // argc has shrunk by the options taken: seven words with three options leave four here.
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

}  // namespace tarn
