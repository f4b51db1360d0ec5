// A logged run replayed: its verdict, and what a follower of the replay is shown.
#include "game/runreplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "game/engine.h"
#include "game/logwriter.h"
#include "game/random.h"
#include "support.h"

namespace tarn {

namespace {

// Plays a card of its hand drawn from the random source, so that every seed plays its own game.
class DrawingPlayer : public Strategy {
  public:
    DrawingPlayer() : Strategy("drawer") {}
    int chooseCard(int cardsLeft, const int* myHand, const int*, const int*) override {
        return myHand[(int)(uniformRandom() * cardsLeft)];
    }
};

// Makes drawers by their name only.
class Drawers : public StrategyFactory {
  public:
    std::unique_ptr<Strategy> create(const char* name) override {
        return std::string(name) == "drawer" ? std::make_unique<DrawingPlayer>() : nullptr;
    }
    void printHelp(std::FILE*) override {}
};

// The person, as logged: plays its highest card, and leaves after `turns` turns in all.
class LeavingPerson : public Strategy {
  public:
    explicit LeavingPerson(int turns) : Strategy("human"), turnsLeft(turns) {}
    int chooseCard(int cardsLeft, const int* myHand, const int*, const int*) override {
        return turnsLeft-- > 0 ? myHand[cardsLeft - 1] : AbandonCard;
    }

  private:
    int turnsLeft;
};

// Writes one run of games of cards cards to the log at path, as tarn does, from seed.
void logRun(const std::string& path, std::uint32_t seed, int cards, int games, Strategy& a,
            Strategy& b) {
    GameLog log;
    ASSERT_EQ(openLog(log, path.c_str()), LogOpen::Opened);
    std::uint32_t ignored = 0;
    ASSERT_TRUE(readLogSeed(log, ignored));
    setRandomSeed(seed);
    writeStartLines(log, 0, 0, a.name.c_str(), b.name.c_str());
    Game game;
    game.size = cards;
    for (int g = 0; g < games && playGame(game, &a, &b, &log) == GameEnd::Again; g++) {
    }
    writeEndLines(log, 0, 0, getRandomSeed());
    ASSERT_TRUE(closeLog(log));
}

// Writes down every event it is shown.
class Follower : public GameObserver {
  public:
    void gameStarts(std::uint32_t state) override { seen.push_back(format("start %u", state)); }
    void moveMade(int a, int b) override { seen.push_back(format("move %d %d", a, b)); }
    void gameEnds(int a, int b) override { seen.push_back(format("end %d %d", a, b)); }
    std::vector<std::string> seen;
};

// Replays the first run of the log at path.
ReplayResult replayFirst(const std::string& path, std::uint32_t seed, Follower* follower) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    auto scanner = std::make_unique<RunScanner>();
    startScanning(*scanner, file, 0, 1, -1);
    while (nextScanEvent(*scanner) != ScanEvent::RunEnd) {
    }
    Drawers drawers;
    ReplayResult r =
        replayLoggedRun(file, -1, scanner->run, seed, scanner->run.cards, drawers, follower);
    std::fclose(file);
    return r;
}

}  // namespace

TEST(RunReplay, ShowsTheFollowerOnlyWhatMatchedTheLog) {
    TempDir dir;
    const std::string path = dir.file("tarn.log");
    DrawingPlayer a, b;
    logRun(path, 4242, 5, 3, a, b);
    Follower played;  // the engine's own events of those games
    {
        DrawingPlayer c, d;
        setRandomSeed(4242);
        Game game;
        game.size = 5;
        for (int g = 0; g < 3; g++) playGame(game, &c, &d, &played);
    }

    Follower exact;
    ReplayResult r = replayFirst(path, 4242, &exact);
    EXPECT_EQ(r.outcome, ReplayOutcome::Exact);
    EXPECT_EQ(r.text, "replays exactly");
    EXPECT_EQ(exact.seen, played.seen);

    // From another seed the very first move differs, and nothing is shown.
    Follower other;
    r = replayFirst(path, 4243, &other);
    EXPECT_EQ(r.outcome, ReplayOutcome::Differs);
    EXPECT_EQ(r.text.rfind("differs at game 1 turn 1: logged ", 0), 0u) << r.text;
    EXPECT_FALSE(r.onlyTheEndDiffers);
    EXPECT_EQ(other.seen, std::vector<std::string>{"start 4243"});

    // A move changed in game 2: game 1 and the moves before it are shown.
    std::string log = readFile(path);
    size_t at = 0;
    for (int k = 0; k < 6; k++) at = log.find("MOVES ", at + 1);  // game 2, turn 1
    log[at + 7] = log[at + 7] == '1' ? '2' : '1';
    writeFile(dir.file("edited.log"), log);
    Follower edited;
    r = replayFirst(dir.file("edited.log"), 4242, &edited);
    EXPECT_EQ(r.outcome, ReplayOutcome::Differs);
    EXPECT_EQ(r.text.rfind("differs at game 2 turn 1: ", 0), 0u) << r.text;
    EXPECT_EQ(edited.seen, std::vector<std::string>(played.seen.begin(), played.seen.begin() + 8));

    // The final seed changed: every game matched, only the end differs.
    log = readFile(path);
    writeFile(dir.file("seed.log"), log.substr(0, log.rfind("SEED ")) + "SEED 1\n");
    r = replayFirst(dir.file("seed.log"), 4242, nullptr);
    EXPECT_EQ(r.outcome, ReplayOutcome::Differs);
    EXPECT_TRUE(r.onlyTheEndDiffers);
}

TEST(RunReplay, PlaysThePersonsLoggedCardsUpToWhereTheyLeft) {
    TempDir dir;
    const std::string path = dir.file("tarn.log");
    DrawingPlayer a;
    LeavingPerson person(6);  // the whole first game of four cards, two turns of the second
    logRun(path, 99, 4, 5, a, person);
    Follower follower;
    ReplayResult r = replayFirst(path, 99, &follower);
    EXPECT_EQ(r.outcome, ReplayOutcome::Exact) << r.text;
    ASSERT_EQ(follower.seen.size(), 9u);  // start, four moves, end; start, two moves
    EXPECT_EQ(follower.seen[6].rfind("start ", 0), 0u);
    EXPECT_EQ(follower.seen[8].rfind("move ", 0), 0u);

    // A name no factory makes is not replayed.
    std::string log = readFile(path);
    log.replace(log.find("STRATA drawer"), 13, "STRATA nobody");
    writeFile(path, log);
    r = replayFirst(path, 99, nullptr);
    EXPECT_EQ(r.outcome, ReplayOutcome::Unchecked);
    EXPECT_EQ(r.text, "not checked: no player is named nobody");
}

}  // namespace tarn
