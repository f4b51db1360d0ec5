#include "outside/outsideplayer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/random.h"
#include "players/registry.h"
#include "support.h"

namespace tarn {

namespace {

// The moves, final scores and the random source's state after each game.
struct Transcript : GameObserver {
    std::string text;
    void moveMade(int a, int b) override {
        text += std::to_string(a) + ":" + std::to_string(b) + " ";
    }
    void gameEnds(int a, int b) override {
        text += "= " + std::to_string(a) + ":" + std::to_string(b) + " / ";
    }
};

EngineDefinition fake(const std::string& mode, const std::string& record = "") {
    EngineDefinition d;
    d.name = "fake";
    d.program = FAKEPLAYER_BINARY;
    d.args = {mode};
    if (!record.empty()) d.args.push_back(record);
    return d;
}

// Plays games from the seeds between a and b at the card count, A then B announced to an
// outside player; the transcript ends with the source's state after every game.
std::string play(Strategy* a, Strategy* b, int cards, const std::vector<std::uint32_t>& seeds) {
    Transcript t;
    for (std::uint32_t seed : seeds) {
        setRandomSeed(seed);
        if (auto* outside = dynamic_cast<OutsidePlayer*>(a)) outside->beginGame(Seat::A, seed);
        if (auto* outside = dynamic_cast<OutsidePlayer*>(b)) outside->beginGame(Seat::B, seed);
        Game game;
        game.size = cards;
        GameEnd end = playGame(game, a, b, &t);
        t.text += (end == GameEnd::Abandoned ? "abandoned " : "") +
                  std::to_string(getRandomSeed()) + "\n";
    }
    return t.text;
}

std::unique_ptr<Strategy> builtIn(const char* name) {
    std::unique_ptr<Strategy> player;
    findLeagueStrategy(name, player);
    return player;
}

}  // namespace

// Every way of taking numbers from the game's source plays exactly as the built-in random
// player: numbers sent ahead, asked for with draw, sent ahead and partly used; so do the two
// example programs.
TEST(OutsidePlayer, PlaysAsTheRandomPlayerWithTheGamesNumbers) {
    std::vector<EngineDefinition> players = {fake("random"), fake("asks"), fake("ahead3")};
    EngineDefinition python;
    python.name = "py";
    python.program = "python3";
    python.args = {EXAMPLES_DIR "/randomplayer.py"};
    EngineDefinition c;
    c.name = "c";
    c.program = CRANDOM_BINARY;
    players.push_back(python);
    players.push_back(c);
    std::vector<std::uint32_t> seeds = {0, 1, 17, 4711, 134455};
    for (int cards : {1, 5, 13}) {
        auto random = builtIn("random");
        auto opponent = builtIn("t000");
        std::string expectedFirst = play(random.get(), opponent.get(), cards, seeds);
        std::string expectedSecond = play(opponent.get(), random.get(), cards, seeds);
        for (const EngineDefinition& d : players) {
            OutsidePlayer outside(d, ErrorFile());
            EXPECT_EQ(play(&outside, opponent.get(), cards, seeds), expectedFirst) << d.program;
            EXPECT_EQ(play(opponent.get(), &outside, cards, seeds), expectedSecond) << d.program;
            EXPECT_EQ(outside.movesTimed(), 2 * cards * (long long)seeds.size());
            EXPECT_TRUE(replayable(outside.features()));
        }
    }
}

// Each kind of misbehaviour at the second turn of a game loses that game by forfeit, after
// one scored turn; the player is started again and plays the next game as it should. The
// limits are a second: a player that never answers meets them, one that answers at once
// never comes near them, however busy the machine.
TEST(OutsidePlayer, EveryKindOfForfeitEndsTheGameAndTheNextGameIsPlayed) {
    struct Case {
        const char* mode;
        const char* time;  // tc, st or hang
        Forfeit kind;
    };
    const std::vector<Case> cases = {
        {"hang@2", "hang=1", Forfeit::Hang},      {"hang@2", "st=1", Forfeit::Timeout},
        {"hang@2", "tc=1+0.1", Forfeit::Timeout}, {"exit@2", "", Forfeit::Exit},
        {"illegal@2", "", Forfeit::Illegal},      {"garbage@2", "", Forfeit::Garbage},
        {"nottext@2", "", Forfeit::Garbage},      {"long@2", "", Forfeit::Garbage},
        {"flood@2", "", Forfeit::Flood},          {"error@2", "", Forfeit::Error},
    };
    auto opponent = builtIn("match");
    for (const Case& c : cases) {
        EngineDefinition d = fake(c.mode);
        std::string time = c.time, word;
        if (!time.empty()) {
            ASSERT_EQ(parseDefinition("name=fake cmd=x " + time, d, word), DefinitionStatus::Ok);
            d.program = FAKEPLAYER_BINARY;
            d.args = {c.mode};
        }
        OutsidePlayer outside(d, ErrorFile());
        Transcript t;
        for (std::uint32_t seed : {1u, 2u}) {  // the fault comes in games of odd seeds
            setRandomSeed(seed);
            outside.beginGame(Seat::A, seed);
            Game game;
            game.size = 5;
            GameEnd end = playGame(game, &outside, opponent.get(), &t);
            EXPECT_EQ(end, seed == 1 ? GameEnd::Abandoned : GameEnd::Again) << c.mode << c.time;
            EXPECT_EQ(outside.forfeit(), seed == 1 ? c.kind : Forfeit::None) << c.mode << c.time;
        }
        // One turn before the forfeit; then a whole game.
        EXPECT_EQ(std::count(t.text.begin(), t.text.end(), ':'), 1 + 5 + 1) << c.mode << t.text;
    }
}

// The start is checked before any game: every way a start fails is told apart.
TEST(OutsidePlayer, AFailedStartSaysWhy) {
    struct Case {
        EngineDefinition definition;
        StartProblem problem;
        std::string text;
    };
    EngineDefinition silent = fake("silent");
    silent.time.hang = 0.2;
    EngineDefinition missing = fake("random");
    missing.program = "/no/such/program";
    EngineDefinition badDir = fake("random");
    badDir.dir = "/no/such/dir";
    const std::vector<Case> cases = {
        {silent, StartProblem::Silent, "no answer to hello within 0.2 s"},
        {fake("version2"), StartProblem::Version, "it speaks protocol version 2, not 1"},
        {fake("starterror"), StartProblem::ErrorLine, "error: no such table"},
        {fake("quit"), StartProblem::Ended, "it ended before it answered hello"},
        {missing, StartProblem::CannotRun, "No such file or directory"},
        {badDir, StartProblem::CannotRun, "No such file or directory"},
    };
    for (const Case& c : cases) {
        OutsidePlayer outside(c.definition, ErrorFile());
        StartFailure failure;
        EXPECT_FALSE(outside.start(failure)) << c.text;
        EXPECT_EQ(failure.problem, c.problem) << c.text;
        EXPECT_EQ(startFailureText(failure, c.definition.time.hang), c.text);
    }
}

// What the player receives, byte for byte: the start with its options, a whole game of two
// cards (as player B, against tarn's random player) with the numbers sent ahead and the time
// per move, and the quit; the program runs in its directory with its arguments and no
// descriptor but its three streams.
TEST(OutsidePlayer, WritesTheProtocolAsDocumented) {
    TempDir dir;
    std::string record = dir.file("record");
    EngineDefinition d = fake("random", record);
    d.args.push_back("an argument");
    d.dir = dir.path();
    d.options = {{"depth", "3"}, {"book", "a b"}};
    d.time.perMove = 50;
    int leaked = open("/dev/null", O_RDONLY);  // without close-on-exec
    auto opponent = builtIn("random");
    {
        OutsidePlayer outside(d, ErrorFile());
        setRandomSeed(7);
        outside.beginGame(Seat::B, 7);
        Game game;
        game.size = 2;
        ASSERT_EQ(playGame(game, opponent.get(), &outside, nullptr), GameEnd::Again);
    }
    close(leaked);
    // The game worked out from the rules: the deal's two draws, then each turn the
    // opponent's draw and the number sent to the player.
    std::uint32_t s = 7;
    int deck[2] = {1, 2};
    for (int t = 0; t < 2; t++) {
        s = nextState(s);
        std::swap(deck[t], deck[(int)(s / 134456.0 * 2)]);
    }
    std::vector<int> mine = {1, 2}, theirs = {1, 2};
    int carry = 0, myScore = 0, theirScore = 0;
    auto list = [](const std::vector<int>& v) {
        std::string text;
        for (int x : v) text += (text.empty() ? "" : ",") + std::to_string(x);
        return text;
    };
    std::string expected = "fds 0 1 2\ncwd " + dir.path() + "\nargs " FAKEPLAYER_BINARY " random " +
                           record + " an argument\nhello 1\noption depth 3\noption book a b\n" +
                           "isready\ngame 2 B 7\n";
    for (int k = 2; k >= 1; k--) {
        s = nextState(s);
        int theirCard = theirs[(size_t)(s / 134456.0 * k)];
        s = nextState(s);
        int myCard = mine[(size_t)(s / 134456.0 * k)];
        std::string stakes = std::to_string(deck[k - 1]);
        if (k == 2) stakes += "," + std::to_string(deck[0]);
        expected += "time 50000 0\nturn " + list(mine) + " " + list(theirs) + " " + stakes + " " +
                    std::to_string(carry) + " " + std::to_string(myScore) + " " +
                    std::to_string(theirScore) + " " + std::to_string(s) + "\n";
        carry = 0;
        if (myCard > theirCard) myScore += deck[k - 1];
        if (theirCard > myCard) theirScore += deck[k - 1];
        if (myCard == theirCard && k > 1) deck[k - 2] += carry = deck[k - 1];
        expected += "played " + std::to_string(myCard) + " " + std::to_string(theirCard) + " " +
                    std::to_string(myScore) + " " + std::to_string(theirScore) + "\n";
        mine.erase(std::find(mine.begin(), mine.end(), myCard));
        theirs.erase(std::find(theirs.begin(), theirs.end(), theirCard));
    }
    expected += "end " + std::to_string(myScore) + " " + std::to_string(theirScore) + "\nquit\n";
    EXPECT_EQ(readFile(record), expected);
}

}  // namespace tarn
