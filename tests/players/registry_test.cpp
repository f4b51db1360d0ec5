#include "registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support.h"

TEST(ResolveStrategyName, NamesTheUnknownPlayerAndListsEveryPlayerInEitherVoice) {
    struct Case {
        const char* name;
        const char* program;
        std::string message;
    } cases[] = {
        {"nobody", nullptr, "Strategy nobody is unknown.\n" + helpListing},
        {"t011", nullptr, "Strategy t011 is unknown.\n" + helpListing},
        {"nobody", "tarnleague", "tarnleague: strategy nobody is unknown.\n" + helpListing},
    };
    for (const Case& c : cases) {
        Strategy* found = nullptr;
        std::string message;
        EXPECT_EQ(resolveStrategyName(c.name, c.program, found, message), Lookup::Unknown);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(strategyHelpText(), helpListing.substr(helpListing.find("random:")));
}

TEST(ResolveStrategyName, GivesTheOnePlayerThatTakesTheNameAndNoMessage) {
    for (const char* name : {"random", "MATCHP2", "t010"}) {
        Strategy* found = nullptr;
        std::string message;
        EXPECT_EQ(resolveStrategyName(name, "tarnleague", found, message), Lookup::Found);
        std::unique_ptr<Strategy> player(found);
        ASSERT_NE(player, nullptr) << name;
        EXPECT_TRUE(equalsIgnoreCase(player->name.c_str(), name)) << player->name;
        EXPECT_EQ(message, "");
    }
}
