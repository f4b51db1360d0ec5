// Remembered games: the table finds each state's game whatever order the states come back in,
// and a match that gives games back from it writes what the same match played game by game
// writes: the engine's events, the printed output, the random state.
#include "game/rememberedgames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/base.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/registry.h"

namespace tarn {

namespace {

// A game whose fields are all told apart by its start state.
KeptGame gameFrom(std::uint32_t start) {
    KeptGame g = {};
    g.start = start;
    g.end = (start * 7 + 3) % RandomStates;
    g.scoreA = (std::int32_t)start % 91;
    g.scoreB = -(std::int32_t)(start % 89);
    g.outputEnd = start * 2;
    for (int k = 0; k < Suitsize; k++) {
        g.cardA[k] = (std::int8_t)((start + k) % 127);
        g.cardB[k] = (std::int8_t)(-(int)((start * 3 + k) % 128));
    }
    return g;
}

void expectGameFrom(const KeptGame* found, std::uint32_t start) {
    ASSERT_NE(found, nullptr) << start;
    KeptGame want = gameFrom(start);
    EXPECT_EQ(std::memcmp(found, &want, sizeof want), 0) << start;
}

TEST(GameTable, FindsEachGameInTurnAndOutOfTurn) {
    auto table = std::make_unique<GameTable>();
    const std::uint32_t states[] = {5, 0, RandomStates - 1, 64, 63, 1000, 77};
    EXPECT_EQ(table->find(5), nullptr);
    for (std::uint32_t s : states) EXPECT_TRUE(table->keep(gameFrom(s)));
    EXPECT_EQ(table->size(), 7u);
    // In the order kept, then from the middle, in turn and out of it, and once more after
    // a game kept later (the places are made by now).
    for (std::uint32_t s : states) expectGameFrom(table->find(s), s);
    for (std::uint32_t s : {64u, 63u, 1000u, 5u, 77u, 0u, 77u}) expectGameFrom(table->find(s), s);
    EXPECT_TRUE(table->keep(gameFrom(9)));
    for (std::uint32_t s : {9u, 1000u, 9u, 5u}) expectGameFrom(table->find(s), s);
    for (std::uint32_t s : {1u, 6u, 62u, 65u, RandomStates - 2, RandomStates, 0xffffffffu})
        EXPECT_EQ(table->find(s), nullptr) << s;
}

TEST(GameTable, KeepsAStateOnceAndOnlyStatesOfTheGenerator) {
    auto table = std::make_unique<GameTable>();
    EXPECT_TRUE(table->keep(gameFrom(12)));
    KeptGame again = gameFrom(12);
    again.scoreA = 1;
    EXPECT_FALSE(table->keep(again));
    for (std::uint32_t s : {RandomStates, RandomStates + 1, 0xffffffffu}) {
        KeptGame g = gameFrom(0);
        g.start = s;
        EXPECT_FALSE(table->keep(g)) << s;
    }
    EXPECT_EQ(table->size(), 1u);
    expectGameFrom(table->find(12), 12);
}

// The engine's events as text, one game a line.
class EventText : public GameObserver {
  public:
    void gameStarts(std::uint32_t state) override { text += std::to_string(state) + ":"; }
    void moveMade(int cardA, int cardB) override {
        text += " " + std::to_string(cardA) + "," + std::to_string(cardB);
    }
    void gameEnds(int scoreA, int scoreB) override {
        text += " = " + std::to_string(scoreA) + "," + std::to_string(scoreB) + "\n";
    }
    std::string text;
};

struct Outcome {
    std::string events, printed;
    std::uint32_t state = 0;
    long long givenBack = 0;
};

Strategy* player(const char* name) {
    std::unique_ptr<Strategy> found;
    EXPECT_EQ(findStrategy(name, found), Lookup::Found) << name;
    return found.release();
}

// games games of a and b from seed, with or without the table, at the verbosity given
// (0, 1 for -v, 2 for -vv).
Outcome playMatch(const char* a, const char* b, int size, int games, int verbosity, bool remember) {
    std::unique_ptr<Strategy> first(player(a)), second(player(b));
    Game game;
    game.size = size;
    EventText events;
    GameMemory memory;
    verbose = verbosity >= 1;
    veryVerbose = verbosity >= 2;
    setRandomSeed(4242);
    testing::internal::CaptureStdout();
    for (int g = 0; g < games; g++) {
        GameEnd end = remember ? memory.play(game, first.get(), second.get(), &events)
                               : playGame(game, first.get(), second.get(), &events);
        EXPECT_EQ(end, GameEnd::Again);
    }
    Outcome o;
    o.printed = testing::internal::GetCapturedStdout();
    verbose = veryVerbose = false;
    o.events = events.text;
    o.state = getRandomSeed();
    o.givenBack = memory.gamesGivenBack;
    return o;
}

TEST(RememberedGames, GiveTheSameEventsOutputAndStateAsPlaying) {
    struct Case {
        const char *a, *b;
        int size, games, verbosity;
        long long givenBack;
    } cases[] = {
        // Where the games fall into a cycle within these counts: t000 after 838 games,
        // t010 after 642, t001 against t200 at 10 cards after 1811.
        {"t000", "t000", 13, 1200, 1, 362},
        {"t010", "t010", 13, 1000, 2, 358},
        {"t001", "t200", 10, 2200, 0, 389},
        // A game of one card takes 3 draws, prime to the generator's 134456 states: the
        // first game comes back after every state has started one, after the table's last.
        {"random", "random", 1, 134456 + 100, 0, 100},
    };
    for (const Case& c : cases) {
        Outcome played = playMatch(c.a, c.b, c.size, c.games, c.verbosity, false);
        Outcome remembered = playMatch(c.a, c.b, c.size, c.games, c.verbosity, true);
        SCOPED_TRACE(std::string(c.a) + " " + c.b + " -c" + std::to_string(c.size));
        EXPECT_EQ(remembered.givenBack, c.givenBack);
        EXPECT_EQ(remembered.events, played.events);
        EXPECT_EQ(remembered.printed, played.printed);
        EXPECT_EQ(remembered.state, played.state);
        EXPECT_EQ(c.verbosity > 0, !played.printed.empty());
    }
}

TEST(RememberedGames, OnlyBetweenPlayersThatKeepNothing) {
    struct Case {
        const char *a, *b;
        bool may;
    } cases[] = {{"t000", "random", true},
                 {"matchp2", "t200", true},
                 {"human", "t000", false},
                 {"t010", "human", false}};
    for (const Case& c : cases) {
        std::unique_ptr<Strategy> a(player(c.a)), b(player(c.b));
        EXPECT_EQ(mayRememberGames(a.get(), b.get()), c.may) << c.a << " " << c.b;
    }
}

}  // namespace

}  // namespace tarn
