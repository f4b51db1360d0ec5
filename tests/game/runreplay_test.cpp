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

// Draws until a draw falls below 1/32 and plays a card of its hand by that draw. A game of
// five cards takes about 330 draws, so a run goes once round the generator's states in about
// 400 games and then soon comes back to a state a game started from, and into a cycle of
// games, as the payoff-matrix players' runs do; it keeps nothing between games.
class CyclingPlayer : public Strategy {
  public:
    CyclingPlayer() : Strategy("cycler") {}
    int chooseCard(int cardsLeft, const int* myHand, const int*, const int*) override {
        double r;
        while ((r = uniformRandom()) >= 1.0 / 32) {
        }
        return myHand[(int)(32 * r * cardsLeft)];
    }
    bool keepsNothingBetweenGames() const override { return true; }
};

// Makes drawers and cyclers by their name only.
class Drawers : public StrategyFactory {
  public:
    std::unique_ptr<Strategy> create(const char* name) override {
        if (std::string(name) == "cycler") return std::make_unique<CyclingPlayer>();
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

// A drawer that forfeits (as an outside player does) at one turn of one game.
class ForfeitingDrawer : public DrawingPlayer {
  public:
    ForfeitingDrawer(int game, int turn) : game(game), turn(turn) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* other, const int* deck) override {
        if (++turnsSeen == turn && gamesSeen + 1 == game) return AbandonCard;
        return DrawingPlayer::chooseCard(cardsLeft, myHand, other, deck);
    }
    bool gameOver(int, int) override {
        gamesSeen++;
        turnsSeen = 0;
        return true;
    }
    void forfeited() {
        gamesSeen++;
        turnsSeen = 0;
    }

  private:
    int game, turn;
    int gamesSeen = 0, turnsSeen = 0;
};

// Writes one run of games of cards cards to the log at path, as tarn does, from seed; a game
// that a ForfeitingDrawer abandons is logged as that side's forfeit, as a league logs it.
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
    for (int g = 0; g < games; g++) {
        GameEnd end = playGame(game, &a, &b, &log);
        auto* forfeiter = dynamic_cast<ForfeitingDrawer*>(&a);
        bool sideA = forfeiter != nullptr;
        if (forfeiter == nullptr) forfeiter = dynamic_cast<ForfeitingDrawer*>(&b);
        if (end == GameEnd::Abandoned && forfeiter != nullptr) {
            writeForfeit(log, sideA, Forfeit::Hang, cards);
            forfeiter->forfeited();
            continue;
        }
        if (end != GameEnd::Again) break;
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

// Replays the first run of the log at path, with the remembered games given.
ReplayResult replayFirst(const std::string& path, std::uint32_t seed, Follower* follower,
                         GameMemory* memory = nullptr) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    auto scanner = std::make_unique<RunScanner>();
    startScanning(*scanner, file, 0, 1, -1);
    while (nextScanEvent(*scanner) != ScanEvent::RunEnd) {
    }
    Drawers drawers;
    ReplayResult r = replayLoggedRun(file, -1, scanner->run, seed, scanner->run.cards, drawers,
                                     follower, memory);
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

// A game that the log ends by a side's forfeit is forfeited there again by that side, unasked,
// and ends on the forfeit's score; a forfeit logged for the other side differs.
TEST(RunReplay, AForfeitIsReplayedWhereTheLogHasIt) {
    TempDir dir;
    for (bool sideA : {true, false}) {
        const std::string path = dir.file(sideA ? "a.log" : "b.log");
        DrawingPlayer drawer;
        ForfeitingDrawer forfeiter(2, 3);  // in the second game, at its third turn
        if (sideA)
            logRun(path, 321, 5, 3, forfeiter, drawer);
        else
            logRun(path, 321, 5, 3, drawer, forfeiter);
        ASSERT_NE(readFile(path).find(sideA ? "FORFEIT A hang\nFINAL_SCORE   0  15\n"
                                            : "FORFEIT B hang\nFINAL_SCORE  15   0\n"),
                  std::string::npos);
        Follower follower;
        ReplayResult r = replayFirst(path, 321, &follower);
        EXPECT_EQ(r.outcome, ReplayOutcome::Exact) << r.text;
        ASSERT_EQ(follower.seen.size(), 7u + 4u + 7u);  // the second game: start, 2 moves, end
        EXPECT_EQ(follower.seen[10], sideA ? "end 0 15" : "end 15 0");

        std::string log = readFile(path);
        size_t at = log.find("FORFEIT ") + 8;
        log[at] = sideA ? 'B' : 'A';
        writeFile(dir.file("swapped.log"), log);
        r = replayFirst(dir.file("swapped.log"), 321, nullptr);
        EXPECT_EQ(r.outcome, ReplayOutcome::Differs) << r.text;
    }
}

// The offset of the line that the n-th occurrence (from 1) of key starts in text.
size_t nthLine(const std::string& text, const char* key, long n) {
    size_t at = 0;
    for (long k = 0; k < n; k++) at = text.find(std::string("\n") + key, at + 1);
    return at + 1;
}

TEST(RunReplay, GivesTheSameVerdictsFromRememberedGames) {
    TempDir dir;
    const std::string path = dir.file("tarn.log");
    const int cards = 5, games = 1500, stopGame = 1400, stopTurn = 3;
    {
        CyclingPlayer a, b;
        logRun(path, 4242, cards, games, a, b);
    }
    // The state after A's choice of the turn after the last logged move of a stopped game: a
    // state tarn may stop in.
    std::uint32_t stopState = 0;
    {
        struct Noting : CyclingPlayer {
            int turn = 0, noteAt = 0;
            std::uint32_t noted = 0;
            int chooseCard(int n, const int* my, const int* other, const int* deck) override {
                int card = CyclingPlayer::chooseCard(n, my, other, deck);
                if (++turn == noteAt) noted = getRandomSeed();
                return card;
            }
        } a;
        CyclingPlayer b;
        a.noteAt = (stopGame - 1) * cards + stopTurn + 1;
        setRandomSeed(4242);
        Game game;
        game.size = cards;
        for (int g = 0; g < stopGame; g++) playGame(game, &a, &b, nullptr);
        stopState = a.noted;
    }

    const std::string log = readFile(path);
    const std::string endLines = log.substr(log.find("END_TIME"));
    const std::string endClock = endLines.substr(0, endLines.find("SEED "));
    const std::string cut =
        log.substr(0, nthLine(log, "MOVES", (stopGame - 1) * cards + stopTurn + 1));
    std::string move = log, score = log;
    size_t at = nthLine(move, "MOVES", 1199 * cards + 2);
    move[at + 7] = move[at + 7] == '1' ? '2' : '1';
    at = nthLine(score, "FINAL_SCORE", 1300);
    score.insert(at + 13, "1");
    // Game 1200 logged as lost by A's forfeit at its third turn, as an outside player's is.
    size_t third = nthLine(log, "MOVES", 1199 * cards + 3);
    size_t afterScore = log.find('\n', nthLine(log, "FINAL_SCORE", 1200)) + 1;
    const std::string forfeit =
        log.substr(0, third) + "FORFEIT A timeout\nFINAL_SCORE   0  15\n" + log.substr(afterScore);
    struct Case {
        const char* name;
        std::string log;
        ReplayOutcome outcome;
        bool remembers = true;  // the games come from the memory
    } cases[] = {
        {"as logged", log, ReplayOutcome::Exact},
        {"a move changed", move, ReplayOutcome::Differs},
        {"a final score changed", score, ReplayOutcome::Differs},
        {"a game lost by forfeit", forfeit, ReplayOutcome::Differs, false},
        {"the final seed changed", log.substr(0, log.rfind("SEED ")) + "SEED 7\n",
         ReplayOutcome::Differs},
        {"cut off in a game", cut, ReplayOutcome::CutOff},
        {"stopped in a game", cut + endClock + format("SEED %u\n", stopState),
         ReplayOutcome::Exact},
        {"stopped elsewhere", cut + endClock + format("SEED %u\n", stopState ^ 1),
         ReplayOutcome::Differs},
        {"the last game left out",
         log.substr(0, nthLine(log, "MOVES", (games - 1) * cards + 1)) + endLines,
         ReplayOutcome::Exact},
    };
    GameMemory filled;  // by the first replay: every game of the others comes from it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("case.log"), c.log);
        Follower played, fresh, full;
        ReplayResult r = replayFirst(dir.file("case.log"), 4242, &played);
        EXPECT_EQ(r.outcome, c.outcome) << r.text;
        GameMemory memory;
        long long givenBefore = filled.gamesGivenBack;
        for (auto* m : {&memory, &filled}) {
            ReplayResult remembered =
                replayFirst(dir.file("case.log"), 4242, m == &memory ? &fresh : &full, m);
            EXPECT_EQ(remembered.outcome, r.outcome);
            EXPECT_EQ(remembered.text, r.text);
            EXPECT_EQ(remembered.onlyTheEndDiffers, r.onlyTheEndDiffers);
        }
        EXPECT_EQ(fresh.seen, played.seen);
        EXPECT_EQ(full.seen, played.seen);
        if (c.remembers) {
            EXPECT_GT(memory.gamesGivenBack, 100);  // the run came back into its cycle
            if (&c != &cases[0]) {
                EXPECT_GT(filled.gamesGivenBack - givenBefore, 1000);
            }
        } else {
            EXPECT_EQ(memory.gamesGivenBack + filled.gamesGivenBack, givenBefore);
        }
    }
}

}  // namespace tarn
