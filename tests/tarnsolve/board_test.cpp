// tarnsolve --play on a real 80 x 24 terminal: the opponent named, a hint on request, and the
// review of the game on the screen before the question for another.
#include "tarnsolve/board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/table.h"
#include "game/engine.h"
#include "game/random.h"
#include "players/exactplayer.h"
#include "support.h"
#include "tarnsolve/gamereview.h"
#include "tarnsolve/reviewform.h"

namespace tarn {

TEST(Board, ShowsTheOpponentAHintAndTheReviewOfTheGame) {
    if (!haveTmux()) {
        if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    // The deal of the game from SEED 12345, and the person's (the second side's) best cards
    // and the cost of 13 at its first turn, from the solution of the deal.
    int deck[Suitsize], hand[Suitsize], stakes[Suitsize];
    setRandomSeed(12345);
    shuffleDeck(Suitsize, deck);
    for (int i = 0; i < Suitsize; ++i) hand[i] = i + 1, stakes[i] = deck[Suitsize - 1 - i];
    DealStatus status;
    auto table = sharedDeal(DealObjective::Points, Suitsize, stakes, hand, hand, &status);
    ASSERT_NE(table, nullptr);
    DealTurnSolution first;
    ASSERT_EQ(solveDealTurn(table.get(), Suitsize, hand, hand, 0, 0, &first), DealStatus::Solved);
    const std::string best =
        "Your best cards now: " + cardsText(optimalCards(Suitsize, hand, hand, first.secondMix));
    const double cost13 = -first.value - first.secondCardValue[Suitsize - 1];
    const std::string costLine = fixed(cost13, 3) == "0.000"
                                     ? "13 gives up nothing: it is as good as the best"
                                     : "13 would give up " + fixed(cost13, 3) + " points";

    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    TerminalSession terminal(dir.path(), std::string(TARNSOLVE_BINARY) + " --play --hints");
    ASSERT_TRUE(terminal.isStarted());
    const std::string banner = versionBanner();
    const std::string top = "Playing against exact";
    ASSERT_EQ(
        terminal.waitFor({{1, top + std::string(80 - banner.size() - 1 - top.size(), ' ') + banner},
                          {18, "What do you play?"},
                          {22,
                           "A hint: ? and Return for your best cards, a card and ? for what it "
                           "gives up"}}),
        "");
    terminal.type("?");
    ASSERT_EQ(terminal.waitFor({{20, best}, {21, ""}}), "");
    terminal.type("13?");
    ASSERT_EQ(terminal.waitFor({{20, best}, {21, costLine}}), "");
    terminal.type("x?");  // no request: answered as any line that is no card
    ASSERT_EQ(terminal.waitFor({{24, "Enter a card that you have"}}), "");
    for (int card = 1; card < Suitsize; ++card) terminal.type(std::to_string(card));
    ASSERT_EQ(terminal.waitFor({{18, "Hit Return to play your 13"}, {20, ""}, {21, ""}}), "");
    terminal.type("");

    // The review: the person's cards and the opponent's as logged, the stakes as dealt with
    // what ties carried, and the result as the final score has it.
    ASSERT_EQ(terminal.waitFor({{3, "Final score:"},
                                {6, "Your game against best play, in points:"},
                                {23, "Do you want another game?<y|N>"}}),
              "");
    const std::string log = readFile(dir.file("tarn.log"));
    const std::vector<std::string> moves = logValues(log, "MOVES");
    ASSERT_EQ(moves.size(), (size_t)Suitsize);
    std::vector<std::string> screen;
    for (int row = 1; row <= 24; ++row) screen.push_back(terminal.waitForMatch(row, ".*"));
    EXPECT_EQ(wordsOf(screen[6]),
              (std::vector<std::string>{"Turn", "Stake", "You", "Me", "Your", "best", "You", "gave",
                                        "up", "I", "gave", "up", "Luck"}));
    int carry = 0;
    for (int t = 0; t < Suitsize; ++t) {
        int mine = 0, yours = 0;
        std::sscanf(moves[(size_t)t].c_str(), "%d %d", &mine, &yours);
        const int stake = deck[Suitsize - 1 - t];
        const std::string stakeText = carry == 0
                                          ? std::to_string(stake)
                                          : std::to_string(stake) + "+" + std::to_string(carry);
        const std::vector<std::string> words = wordsOf(screen[(size_t)(7 + t)]);
        ASSERT_GE(words.size(), 4u) << screen[(size_t)(7 + t)];
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 4),
                  (std::vector<std::string>{std::to_string(t + 1), stakeText, std::to_string(yours),
                                            std::to_string(mine)}));
        carry = mine == yours ? carry + stake : 0;
    }
    int scoreA = 0, scoreB = 0;
    std::sscanf(logValues(log, "FINAL_SCORE").at(0).c_str(), "%d %d", &scoreA, &scoreB);
    EXPECT_EQ(screen[20], "Your result " + std::to_string(scoreB - scoreA));
    EXPECT_EQ(screen[21].rfind("  = deal 0.000 - you gave up ", 0), 0u) << screen[21];
    EXPECT_NE(screen[21].find(" + I gave up 0.000 + luck "), std::string::npos) << screen[21];
    terminal.type("n");
}

}  // namespace tarn
