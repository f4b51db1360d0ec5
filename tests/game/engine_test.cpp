// The game engine in process: the worked example, carries, the end-of-game questions, the
// size check, and the events its observer sees.
#include "game/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/strategy.h"

namespace tarn {

// A player that plays a fixed list of cards and records what it is told.
class ScriptedPlayer : public Strategy {
  public:
    // Players built with the same calls vector share one log, so the tests can check the order of
    // calls across both sides. The vector is held by reference and must outlive the player.
    ScriptedPlayer(const char* name, std::vector<int> cards, std::vector<std::string>& calls,
                   bool again = true)
        : Strategy(name), cards(cards), calls(calls), again(again) {}
    // The stake in play is deck[cardsLeft - 1], so a deck is listed with its last turn first: {2,
    // 3, 1} is played as 1, 3, 2. The stake logged here already includes what earlier ties
    // carried.
    int chooseCard(int cardsLeft, const int* myHand, const int*, const int* deck) override {
        std::string hand;
        for (int i = 0; i < cardsLeft; i++) hand += std::to_string(myHand[i]);
        calls.push_back(name + " choose " + hand + " stake " + std::to_string(deck[cardsLeft - 1]));
        // The script is not checked against the hand or its own length, so it needs an entry for
        // each turn the engine will ask about.
        return cards[next++];
    }
    void observeRound(int mine, int other, int myScore, int otherScore) override {
        calls.push_back(name + " observe " + std::to_string(mine) + " " + std::to_string(other) +
                        " " + std::to_string(myScore) + ":" + std::to_string(otherScore));
    }
    // Logged before answering, so the log shows who was asked even when the answer is no.
    bool gameOver(int myScore, int otherScore) override {
        calls.push_back(name + " over " + std::to_string(myScore) + ":" +
                        std::to_string(otherScore));
        return again;
    }

  private:
    std::vector<int> cards;
    size_t next = 0;
    std::vector<std::string>& calls;
    bool again;
};

// Records the engine's events as the log lines they become.
class LineRecorder : public GameObserver {
  public:
    void moveMade(int a, int b) override { lines.push_back(line("MOVES %2d %2d", a, b)); }
    void gameEnds(int a, int b) override { lines.push_back(line("FINAL_SCORE %3d %3d", a, b)); }
    std::vector<std::string> lines;

  private:
    static std::string line(const char* pattern, int a, int b) {
        char text[64];
        // The pattern must take exactly two ints, and text beyond 63 characters would be cut off.
        std::snprintf(text, sizeof text, pattern, a, b);
        return text;
    }
};

// Plays one game from a preset deal, returning the log lines it wrote.
static std::vector<std::string> playPreset(std::vector<int> deck, Strategy& a, Strategy& b,
                                           bool* again = nullptr) {
    // Both sides get the same hand, 1 to the deck's size. The deal is passed as bare pointers, so
    // game.size is what gives their length.
    std::vector<int> hand;
    for (int i = 1; i <= (int)deck.size(); i++) hand.push_back(i);
    Game game;
    game.size = (int)deck.size();
    game.presetDeal = true;
    loadPresetDeal(game, hand.data(), hand.data(), deck.data());
    LineRecorder recorder;
    GameEnd end = playGame(game, &a, &b, &recorder);
    // Abandoned and interrupted games read as false here, just like a refusal; a test that must
    // tell them apart calls playGame itself.
    if (again) *again = end == GameEnd::Again;
    return recorder.lines;
}

// The 2-2 tie carries stake 1, A's 3 then takes 3 + 1 = 4, and B's 3 takes the last stake of 2,
// giving 4 to 2.
TEST(Engine, PlaysTheWorkedExample) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {2, 3, 1}, calls), b("B", {2, 1, 3}, calls);
    bool again = false;
    auto lines = playPreset({2, 3, 1}, a, b, &again);
    EXPECT_TRUE(again);
    EXPECT_EQ(lines, (std::vector<std::string>{"MOVES  2  2", "MOVES  3  1", "MOVES  1  3",
                                               "FINAL_SCORE   4   2"}));
    // Both players choose before either observes, A goes first at each step, and B sees cards and
    // scores from its own side.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "A choose 123 stake 1", "B choose 123 stake 1", "A observe 2 2 0:0",
                         "B observe 2 2 0:0", "A choose 13 stake 4", "B choose 13 stake 4",
                         "A observe 3 1 4:0", "B observe 1 3 0:4", "A choose 1 stake 2",
                         "B choose 3 stake 2", "A observe 1 3 4:2", "B observe 3 1 2:4",
                         "A over 4:2", "B over 2:4"}));
}

TEST(Engine, CarriesTiesAndLosesATieOnTheLastTurn) {
    std::vector<std::string> calls;
    // Stakes in order of play: 1, 2, 3, 4. Two ties, then A wins 1 + 2 + 3; the last is tied.
    ScriptedPlayer a("A", {1, 2, 4, 3}, calls), b("B", {1, 2, 3, 4}, calls);
    // A's 4 beats 3 on the third turn for 6 points, and B's 4 beats 3 on the fourth for the stake
    // of 4.
    auto lines = playPreset({4, 3, 2, 1}, a, b);
    EXPECT_EQ(lines.back(), "FINAL_SCORE   6   4");
    // Four ties carry 1, 3 and then 6, and the final pot of 10 goes to nobody.
    ScriptedPlayer c("A", {1, 2, 3, 4}, calls), d("B", {1, 2, 3, 4}, calls);
    EXPECT_EQ(playPreset({4, 3, 2, 1}, c, d).back(), "FINAL_SCORE   0   0");
}

TEST(Engine, AsksBOnlyWhenAWantsAnotherGame) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {1}, calls, false), b("B", {1}, calls);
    // Starts true so that the false below must come from the game's result.
    bool again = true;
    playPreset({1}, a, b, &again);
    EXPECT_FALSE(again);
    EXPECT_EQ(calls.back(), "A over 0:0");
    calls.clear();
    ScriptedPlayer c("A", {1}, calls, true), d("B", {1}, calls, false);
    playPreset({1}, c, d, &again);
    EXPECT_FALSE(again);
    EXPECT_EQ(calls.back(), "B over 0:0");
}

TEST(Engine, RefusesASizeOutOfRange) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {}, calls), b("B", {}, calls);
    Game game;
    game.size = 14;
    // The death test runs the call in a child process and matches its error output, anchored at
    // both ends, so the file name and line number in the message are part of what is checked. The
    // scripts can be empty because no card is asked for.
    EXPECT_DEATH(playGame(game, &a, &b, nullptr),
                 "^Assertion failed: size > 0 && size <= Suitsize, file tarn, line 472\n$");
}

TEST(Engine, EndsTheGameAtOnceWhenAPlayerAbandonsIt) {
    std::vector<std::string> calls;
    // The 1-1 tie carries stake 2 into the second turn, so A abandons at a stake of 1 + 2 = 3.
    // That turn leaves no move line and no final score.
    ScriptedPlayer a("A", {1, AbandonCard}, calls), b("B", {1, 2}, calls);
    LineRecorder recorder;
    Game game;
    game.size = 2;
    game.presetDeal = true;
    int hand[] = {1, 2}, deck[] = {1, 2};
    loadPresetDeal(game, hand, hand, deck);
    EXPECT_EQ(playGame(game, &a, &b, &recorder), GameEnd::Abandoned);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"MOVES  1  1"}));
    EXPECT_EQ(calls.back(), "A choose 2 stake 3") << "B is not asked once A has abandoned";
}

// Items are refused by their position counted from 1. The cases cover both sides of the 10000
// bound, numbers too big for an int or for 64 bits, a missing item, and a surplus item that is
// ignored.
TEST(Engine, ReadsPresetItemsWithinTheBoundOnly) {
    struct Case {
        const char* line;
        int size;
        int failed;  // the first item refused, 0 for none
        // Left empty for refused lines, whose output is not compared.
        std::vector<int> values;
    } cases[] = {
        {"1 2 3\n", 3, 0, {1, 2, 3}},
        {"10000,-10000\t7 99\n", 3, 0, {10000, -10000, 7}},
        {"+10000 -0 0010\n", 3, 0, {10000, 0, 10}},
        {"1 2 10001\n", 3, 3, {}},
        {"-10001 2 3\n", 3, 1, {}},
        {"1 2 1000000\n", 3, 3, {}},
        {"1 2147483647 3\n", 3, 2, {}},
        {"1 2 -2147483648\n", 3, 3, {}},
        {"99999999999999999999 1\n", 2, 1, {}},
        {"5 x\n", 2, 2, {}},
        {"   \n", 1, 1, {}},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, because the parser is handed a pointer to writable characters.
        std::string line = c.line;
        int values[Suitsize] = {};
        EXPECT_EQ(parsePresetLine(c.size, &line[0], values), c.failed) << c.line;
        if (c.failed == 0) {
            EXPECT_EQ(std::vector<int>(values, values + c.size), c.values) << c.line;
        }
    }
}

// An observer that gives up once it has seen a given number of games end, as the log does
// when a write fails.
class FailingRecorder : public LineRecorder {
  public:
    explicit FailingRecorder(int gamesToFail) : left(gamesToFail) {}
    void gameEnds(int a, int b) override {
        // Recorded before counting down, so the final score of the game that triggers giving up is
        // still in lines.
        LineRecorder::gameEnds(a, b);
        left--;
    }
    // The count is never reset, so once this turns true it stays true for later games with the
    // same recorder.
    bool endsMatch() const override { return left <= 0; }

  private:
    int left;
};

TEST(Engine, EndsAtOnceWithoutAQuestionWhenTheObserverGivesUp) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {1, 2}, calls), b("B", {2, 1}, calls);
    // Gives up after one finished game: B's 2 takes the stake of 2, then A's 2 takes the stake of
    // 1, for 1 to 2.
    FailingRecorder recorder(1);
    Game game;
    game.size = 2;
    game.presetDeal = true;
    int hand[] = {1, 2}, deck[] = {1, 2};
    loadPresetDeal(game, hand, hand, deck);
    EXPECT_EQ(playGame(game, &a, &b, &recorder), GameEnd::Interrupted);
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"MOVES  1  2", "MOVES  2  1", "FINAL_SCORE   1   2"}));
    EXPECT_EQ(calls.back(), "B observe 1 2 2:1") << "no player is asked for another game";
    calls.clear();
    // The same recorder has already given up, so the game must stop before any choice; both
    // scripts are used up by now.
    EXPECT_EQ(playGame(game, &a, &b, &recorder), GameEnd::Interrupted);
    EXPECT_TRUE(calls.empty()) << "no further game is dealt";
}

}  // namespace tarn
