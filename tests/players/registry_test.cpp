/*
 * Checks both outcomes of resolving a player's name: an unknown name yields a message and asks for
 * the listing, while a known one yields just the player.
 */
#include "players/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support.h"

namespace tarn {

TEST(ResolveStrategyName, NamesTheUnknownPlayerInEitherVoiceAndListsEveryPlayer) {
    // The voice decides only the capital of the message's first word. An empty name is unknown too
    // and leaves two spaces in its message.
    struct Case {
        const char* name;
        Voice voice;
        const char* message;
    } cases[] = {
        {"nobody", Voice::Tarn, "Strategy nobody is unknown."},
        {"t011", Voice::Tarn, "Strategy t011 is unknown."},
        {"", Voice::Tarn, "Strategy  is unknown."},
        {"nobody", Voice::Companion, "strategy nobody is unknown."},
    };
    for (const Case& c : cases) {
        Resolution r = resolveStrategyName(c.name, c.voice);
        EXPECT_EQ(r.lookup, Lookup::Unknown);
        EXPECT_EQ(r.player, nullptr);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.listing);
    }
    EXPECT_EQ(strategyListing(), helpListing);
}

TEST(ResolveStrategyName, GivesTheOnePlayerThatTakesTheNameAndNoMessage) {
    for (const char* name : {"random", "MATCHP2", "t010"}) {
        Resolution r = resolveStrategyName(name, Voice::Companion);
        // Ownership leaves r here, so the later checks on r read only its other fields.
        std::unique_ptr<Strategy> player = std::move(r.player);
        EXPECT_EQ(r.lookup, Lookup::Found);
        ASSERT_NE(player, nullptr) << name;
        // Case is ignored because MATCHP2 must find its player as well.
        EXPECT_TRUE(equalsIgnoreCase(player->name.c_str(), name)) << player->name;
        EXPECT_EQ(r.message, "");
        EXPECT_FALSE(r.listing);
    }
}

}  // namespace tarn
