// tarnleague's command line: every spelling of an option's value reads alike, --sprt's four
// words in both forms, and the help names every option once, one line each.
#include "tarnleague/control/cmdline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace tarn {

namespace {

// Reads a command line given as words (the program's name first).
std::string readWords(std::vector<std::string> words, CommandLine& c) {
    std::vector<char*> argv;
    // The pointers lead into this function's own copy of the words, so the caller's list stays as
    // it was for failure messages.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return readCommandLine((int)words.size(), argv.data(), 4, c);
}

}  // namespace

TEST(CommandLine, AValueReadsAlikeInItsOwnWordAfterAnEqualsSignOrJoinedToItsLetter) {
    // The third spelling puts options between and after the players; the fourth shortens --games
    // to --gam and --seed to --see, and has "--" before the players.
    const std::vector<std::vector<std::string>> spellings = {
        {"tarnleague", "--games", "300", "-c", "9", "-j", "3", "--seed", "42", "--out", "X", "a",
         "b"},
        {"tarnleague", "--games=300", "-c9", "-j3", "--seed=42", "--out=X", "a", "b"},
        {"tarnleague", "a", "--games=300", "b", "--jobs", "3", "-c9", "--seed", "42", "--out", "X"},
        {"tarnleague", "--gam=300", "-c9", "--jobs=3", "--see", "42", "--out", "X", "--", "a", "b"},
    };
    for (const std::vector<std::string>& words : spellings) {
        // A fresh CommandLine each time, so that no value read from an earlier spelling can
        // satisfy the checks.
        CommandLine c;
        EXPECT_EQ(readWords(words, c), "") << words[1];
        EXPECT_EQ(c.action, Action::Run);
        EXPECT_EQ(c.plan.games, 300);
        EXPECT_EQ(c.plan.cards, 9);
        EXPECT_EQ(c.jobs, 3);
        EXPECT_EQ(c.plan.seed, 42u);
        EXPECT_TRUE(c.seedGiven);
        EXPECT_EQ(c.out, "X");
        EXPECT_EQ(c.plan.players, (std::vector<std::string>{"a", "b"})) << words[1];
    }
}

TEST(CommandLine, TheSequentialTestTakesItsFourWordsAfterTheOptionOrAfterAnEqualsSign) {
    for (const char* first : {"--sprt", "--sprt=elo1=20"}) {
        std::vector<std::string> words = {"tarnleague", first};
        // Only the bare --sprt needs elo1=20 as a word of its own; the other three words follow in
        // both forms. They come out of the order elo0, elo1, alpha, beta, so each must be read by
        // its name, and x and y after the fourth are players.
        if (std::string(first) == "--sprt") words.push_back("elo1=20");
        for (const char* w : {"beta=0.1", "elo0=-5", "alpha=0.05", "x", "y"}) words.push_back(w);
        CommandLine c;
        EXPECT_EQ(readWords(words, c), "") << first;
        EXPECT_EQ(c.plan.choice, StateChoice::Sprt);
        EXPECT_EQ(c.plan.sprt.elo0, -5);
        EXPECT_EQ(c.plan.sprt.elo1, 20);
        // Compared exactly: the value read must be the same double as the literal.
        EXPECT_EQ(c.plan.sprt.alpha, 0.05);
        EXPECT_EQ(c.plan.sprt.beta, 0.1);
        EXPECT_EQ(c.plan.players, (std::vector<std::string>{"x", "y"}));
    }
}

TEST(CommandLine, TheHelpHasTheUsageAndOneLinePerOption) {
    std::string help = helpText();
    EXPECT_EQ(help.compare(0, std::string(usageText()).size(), usageText()), 0);
    std::istringstream in(help.substr(std::string(usageText()).size()));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("--");
        // Only lines indented by two spaces and holding "--" count as options; headings and other
        // text are passed over.
        if (line.compare(0, 2, "  ") != 0 || at == std::string::npos) continue;
        // The name ends at a space or an equals sign: "  --games=N" would give "--games". With
        // neither, the count is still large enough for substr to take the rest of the line.
        std::string name = line.substr(at, line.find_first_of(" =", at) - at);
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
        names.push_back(name);
        std::string rest = line.substr(at + name.size());
        EXPECT_NE(rest.find_first_not_of(' '), std::string::npos) << name << ": no help text";
    }
    // The loop above would pass even if it found no option line, so the names that must be there
    // are looked up here; further options in the help do not fail the test.
    for (const char* name :
         {"--games", "--all", "--seed", "--gauntlet", "--sprt", "--jobs", "--out", "--plan",
          "--shard", "--resume", "--report", "--csv", "--json", "--help", "--version"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace tarn
