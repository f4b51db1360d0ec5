/*
 * Checks a factory that makes players under one name: which names it accepts, that a missing
 * creator ends the program, and that its help text is printed unchanged. The first and last tests
 * share one factory, and the middle one builds its own without a creator.
 */
#include "game/strategy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarn {

// A player made by a named factory.
class NamedPlayer : public Strategy {
  public:
    using Strategy::Strategy;
    int chooseCard(int, const int* myHand, const int*, const int*) override { return myHand[0]; }
};

static std::unique_ptr<Strategy> newNamedPlayer(const char*) {
    return std::make_unique<NamedPlayer>("random");
}

static NamedStrategyFactory namedFactory("random", newNamedPlayer, "random: play randomly\n");

TEST(NamedFactory, MatchesTheWholeNameIgnoringAsciiCase) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"random", true}, {"RANDOM", true},        {"Random", true},
                 {"rand", false},  {"randoms", false},      {"random ", false},
                 {"", false},      {"r\xc3\xa4ndom", false}};
    // A refused name gives null. An accepted one gives a player called "random" in lower case even
    // when asked for as "RANDOM", since the creator sets the name.
    for (const Case& c : cases) {
        std::unique_ptr<Strategy> made(namedFactory.create(c.name));
        EXPECT_EQ(made != nullptr, c.accepted) << c.name;
        if (made) {
            EXPECT_EQ(made->name, "random");
        }
    }
}

TEST(NamedFactory, ChecksItsCreatorOnEveryCall) {
    // "y" does not match "x", so the death shows that the creator is checked even when the name
    // would be refused.
    NamedStrategyFactory broken("x", nullptr, "x: nothing\n");
    EXPECT_DEATH(broken.create("y"),
                 "^Assertion failed: newStrategy != 0, file strategy, line 67\n$");
}

TEST(NamedFactory, PrintsItsHelpTextAsGiven) {
    testing::internal::CaptureStderr();
    namedFactory.printHelp(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "random: play randomly\n");
}

}  // namespace tarn
