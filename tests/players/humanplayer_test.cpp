/*
 * Checks what the person sees and types in games against the stake-matching player. playMatchGame
 * replays a game inside the test process and records it as Turns; the string builders turn those
 * into the expected escape sequences, log lines or visible rows, which are compared with a real
 * run. Both sides start from seed 12345: a test sets it before replaying and writes it into the
 * run's log. Replays share one random state, so their order matters, and expectedLog reads that
 * state after the last of them.
 */
#include "players/humanplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "game/random.h"
#include "game/strategy.h"
#include "players/matchplayer.h"
#include "players/registry.h"
#include "support.h"

namespace tarn {

namespace {

// ---------------------------------------------------------------- the board's layout rules

const std::string banner = bannerLine.substr(0, bannerLine.size() - 1);  // without the newline
// Erases from the cursor to the end of the row, so the pos before it decides what survives: after
// pos(18, 19) the prompt in columns 1 to 18 stays.
const std::string clearLine = "\x1b[K";

// Row comes first and both count from 1, while CursorPosition takes the column first.
std::string pos(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string width3(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", value);
    return text;
}

// Card c fills columns 3c + 5 to 3c + 7 of its hand row.
int cardColumnOf(int card) {
    // Card 1 starts at column 8, right after the seven-character row label, and card 13 ends at
    // column 46.
    return 3 * card + 5;
}

// The banner starts at 80 minus its length and so ends in column 79. The prompt comes last and is
// 18 characters long, which leaves the cursor at column 19, where attempt begins.
std::string fixedParts() {
    return "\x1b[2J" + pos(1, 80 - (int)banner.size()) + banner + "\n" + pos(5, 1) + "THE SCORE" +
           pos(6, 1) + "You: 0" + pos(7, 1) + "Me:  0" + pos(10, 1) + "THE STAKE" + pos(14, 1) +
           "THE CARDS" + pos(18, 1) + "What do you play? ";
}

// What every chooseCard rewrites: the stake row and both hand rows.
std::string turnRows(const std::vector<int>& deck, const std::vector<int>& mine,
                     const std::vector<int>& other) {
    size_t left = mine.size();
    std::string out = pos(11, 1) + clearLine + "Up card: \x1b[7m" + std::to_string(deck[left - 1]) +
                      "\x1b[0m" + pos(11, 15) + "Rest of the deck: ";
    // Counts down from left - 2 to 0, so deck {4, 7, 1, 10} shows 10 as the up card and then 1, 7,
    // 4. Testing before the decrement ends the loop at once when one card is left, without the
    // unsigned index wrapping.
    for (size_t i = left - 1; i-- > 0;) out += width3(deck[i]);
    // Row 16 is the opponent's hand although its label says Mine: the program is speaking. Writing
    // row 16 before row 15 matters because the output is compared as one string.
    out += pos(16, 1) + clearLine + "Mine:  " + pos(15, 1) + clearLine + "Yours: ";
    for (size_t i = 0; i < left; i++) {
        out += pos(16, cardColumnOf(other[i])) + width3(other[i]);
        out += pos(15, cardColumnOf(mine[i])) + width3(mine[i]);
    }
    return out;
}

// One attempt at typing a card; an empty message for the valid one.
std::string attempt(const std::string& message) {
    // The first half is written before the line is read, the second after it. A valid card's empty
    // message still clears row 24 and so takes an earlier refusal off the screen.
    return pos(18, 19) + clearLine + pos(24, 1) + clearLine + message;
}

std::string resultLine(int mine, int other) {
    if (mine == other) return "Tie game, " + std::to_string(mine) + " all";
    if (mine > other) return "You win, " + std::to_string(mine) + " to " + std::to_string(other);
    return "I win, " + std::to_string(other) + " to " + std::to_string(mine);
}

std::string finalScreen(int mine, int other) {
    return "\x1b[2J" + pos(1, 1) + banner + "\n\nFinal score:\n" + resultLine(mine, other) +
           ".\n\nDo you want another game?<y|N> ";
}

// ---------------------------------------------------------------- the expected games

// One turn as the person (player B) sees it: the arrays chooseCard gets, the cards played
// and the scores after it.
struct Turn {
    // State before the turn is played, with mine the person's hand. The last element of deck is
    // this turn's up card, including any stake carried over from ties.
    std::vector<int> deck, mine, other;
    int myCard, otherCard, myScore, otherScore;
};

// A game of the stake-matching player (A) against the person (B), who plays plays[t] in
// turn t; dealt, played and scored the way the engine does it, drawing from the shared
// random source in the engine's order. With fewer plays than cards the game stops in the
// next turn, once A has chosen: its last Turn is the one the person never finishes.
std::vector<Turn> playMatchGame(int size, const std::vector<int>& plays) {
    std::vector<int> deck, handA, handB;
    for (int card = 1; card <= size; card++) deck.push_back(card);
    handA = handB = deck;
    // One draw per position, each swapping with a place anywhere in the deck. A different shuffle,
    // even a fairer one, would deal other cards from the same seed.
    for (int t = 0; t < size; t++) std::swap(deck[t], deck[(int)(uniformRandom() * size)]);
    MatchStrategy match("match", 0);
    std::vector<Turn> turns;
    int scoreA = 0, scoreB = 0;
    for (int left = size; left >= 1; left--) {
        Turn turn{{deck.begin(), deck.begin() + left}, handB, handA, 0, 0, 0, 0};
        // Chosen before the check for a missing play, because a tie between two cards draws a
        // random number and the closing seed in the log has to include it.
        int cardA = match.chooseCard(left, handA.data(), handB.data(), deck.data());
        if (size - left == (int)plays.size()) {
            turns.push_back(turn);
            break;
        }
        int cardB = plays[size - left];
        int stake = deck[left - 1];
        // On equal cards the stake is added to the next up card: a tied 3 above a 2 makes the next
        // stake 5. A tie on the last turn scores for nobody.
        if (cardA > cardB)
            scoreA += stake;
        else if (cardB > cardA)
            scoreB += stake;
        else if (left > 1)
            deck[left - 2] += stake;
        turn.myCard = cardB;
        turn.otherCard = cardA;
        turn.myScore = scoreB;
        turn.otherScore = scoreA;
        turns.push_back(turn);
        // Both cards must still be in their hands, since erasing the end iterator is undefined;
        // plays may therefore hold no repeats and no card above size.
        handA.erase(std::find(handA.begin(), handA.end(), cardA));
        handB.erase(std::find(handB.begin(), handB.end(), cardB));
    }
    return turns;
}

// The newline moves on to row 3. The score rows are not cleared first: the new text is longer than
// the opening "Me:  0" and "You: 0" and covers them, and scores never shrink within a game.
std::string outcomeRows(const Turn& t) {
    return pos(2, 1) + clearLine + "You played " + std::to_string(t.myCard) + "\n" + clearLine +
           "I played   " + std::to_string(t.otherCard) + pos(7, 1) +
           "My score:   " + std::to_string(t.otherScore) + pos(6, 1) +
           "Your score: " + std::to_string(t.myScore);
}

std::string turnRows(const Turn& t) {
    return turnRows(t.deck, t.mine, t.other);
}

// With a single card left there is nothing to choose, so this replaces the prompt and no attempt
// follows; mine[0] is that card.
std::string lastTurnRow(const Turn& t) {
    return pos(18, 1) + clearLine + "Hit Return to play your " + std::to_string(t.mine[0]);
}

// The log block of a run on a log holding "SEED 12345", with its times blanked out. When
// the last game was abandoned, its last turn has no MOVES line and the game no score.
std::string expectedLog(const std::vector<std::vector<Turn>>& games, bool abandoned) {
    std::string log = "SEED 12345\nSTART_TIME\nSTART_CLOCK\nSTRATA match\nSTRATB human\n";
    char line[40];
    for (const std::vector<Turn>& game : games) {
        bool unfinished = abandoned && &game == &games.back();
        for (size_t t = 0; t + (unfinished ? 1 : 0) < game.size(); t++) {
            std::snprintf(line, sizeof line, "MOVES %2d %2d\n", game[t].otherCard, game[t].myCard);
            log += line;
        }
        if (unfinished) break;
        std::snprintf(line, sizeof line, "FINAL_SCORE %3d %3d\n", game.back().otherScore,
                      game.back().myScore);
        log += line;
    }
    // The closing seed is this process's current random state, so call this after the replays and
    // before any further draw.
    return log + "END_TIME\nEND_CLOCK\nSEED " + std::to_string((int)getRandomSeed()) + "\n";
}

const std::string startMessages = banner + "\nLog file is tarn.log\n";

// The seed in the log makes the run deal the same cards as a replay after setRandomSeed(12345).
// The argument order makes match player A and human player B, as playMatchGame assumes.
RunResult runAgainstMatch(const TempDir& dir, const std::string& input) {
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    return runTarn({"-c3", "match", "human"}, input, dir.path());
}

// ---------------------------------------------------------------- tests

TEST(ScreenCommand, WritesCursorPositionAndAttributeSequences) {
    std::ostringstream out;
    out << CursorPosition(5, 3) << "x" << ScreenAttribute(7) << ScreenAttribute(0);
    EXPECT_EQ(out.str(), "\x1b[3;5Hx\x1b[7m\x1b[0m");
}

TEST(HumanFactory, TheNameHumanInAnyCaseMakesTheInteractivePlayer) {
    std::unique_ptr<Strategy> player;
    ASSERT_EQ(findStrategy("Human", player), Lookup::Found);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name, "human");
    EXPECT_TRUE(player->isInteractive());
}

TEST(HumanFactory, IsListedSecondInTheHelp) {
    TempDir dir;
    RunResult run = runTarn({"nobody"}, "", dir.path());
    EXPECT_NE(run.err.find("random: play randomly\nhuman: Play interactively\nmatch: "),
              std::string::npos)
        << run.err;
}

// Sends standard output to a string and takes standard input from a file while it lives.
class ConsoleCapture {
  public:
    // The destructor undoes the redirection of cout but not that of stdin, which stays on the
    // file. EXPECT is used because a fatal ASSERT has to return a value-less result, which a
    // constructor does not allow.
    ConsoleCapture(const TempDir& dir, const std::string& input) {
        writeFile(dir.file("input"), input);
        EXPECT_NE(std::freopen(dir.file("input").c_str(), "r", stdin), nullptr);
        saved = std::cout.rdbuf(output.rdbuf());
    }
    ~ConsoleCapture() { std::cout.rdbuf(saved); }
    std::string text() const { return output.str(); }

  private:
    std::ostringstream output;
    std::streambuf* saved;
};

TEST(HumanStrategy, AnswersEveryInputLineAsTheRulesSay) {
    // The fourth-last turn of a 10-card game; after a refused line the person types 2.
    const std::vector<int> mine{2, 5, 8, 10}, other{1, 3, 6, 9}, deck{4, 7, 1, 10};
    const std::string nothingAfter = "Nothing after the number, please";
    const std::string enterCard = "Enter a card that you have";
    const std::string range = "Cards range from 1 to 13";
    struct Case {
        std::string line, message;
        int card;
    };
    // Numbers follow C prefixes: 010 is octal 8, 0xA is 10, and 08 stops after the 0 and leaves
    // the 8 behind. The checks run in order: text after the number, then range, then the hand.
    // That is why 08 complains about trailing text although 0 is out of range, and 14 about the
    // range although it is not held either.
    const std::vector<Case> cases{
        {"5", "", 5},
        {"  \t5", "", 5},
        {"+5", "", 5},
        {"5 ", nothingAfter, 2},
        {"010", "", 8},
        {"0xA", "", 10},
        {"0XA", "", 10},
        {"08", nothingAfter, 2},
        {"0xg", nothingAfter, 2},
        {"0x", nothingAfter, 2},
        {"5x", nothingAfter, 2},
        {"", enterCard, 2},
        {"   ", enterCard, 2},
        {"x5", enterCard, 2},
        {"-", enterCard, 2},
        {"99999999999", enterCard, 2},
        {"0", range, 2},
        {"14", range, 2},
        {"-3", range, 2},
        {"-2147483648", range, 2},
        {"7", "You don't have card 7", 2},
        {"12", "You don't have card 12", 2},  // above the game's 10 cards, not above 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input line \"" + c.line + "\"");
        TempDir dir;
        HumanStrategy player;
        player.redrawBoard = false;
        std::string expected = turnRows(deck, mine, other) + attempt(c.message);
        if (!c.message.empty()) expected += attempt("");
        // The 2 answers the retry after a refusal; after an accepted line it must remain unread.
        ConsoleCapture console(dir, c.line + "\n2\n");
        EXPECT_EQ(player.chooseCard(4, mine.data(), other.data(), deck.data()), c.card);
        EXPECT_EQ(console.text(), expected);
        std::string unread;
        for (int ch; (ch = std::getc(stdin)) != EOF;) unread += (char)ch;
        EXPECT_EQ(unread, c.message.empty() ? "2\n" : "") << "each attempt reads one line";
    }
}

TEST(HumanStrategy, ShowsTwoScriptedGamesByteForByte) {
    setRandomSeed(12345);
    // Braced elements are evaluated left to right, so the second game is dealt from the random
    // state the first one left.
    std::vector<std::vector<Turn>> games{playMatchGame(3, {3, 1, 2}), playMatchGame(3, {2, 3, 1})};
    const std::vector<Turn>& first = games[0];
    const std::vector<Turn>& second = games[1];
    // In order: 7 is refused, then 3 and 1 are played; "whatever" serves as the Return for the
    // last card; "Yes please" starts another game; 2 is played, "3 " is refused for its blank, 3
    // is played; the empty line plays the last card and n ends the run.
    std::string input = "7\n3\n1\nwhatever\nYes please\n2\n3 \n3\n\nn\n";
    std::string expected;
    expected += fixedParts() + turnRows(first[0]) + attempt("You don't have card 7") + attempt("") +
                outcomeRows(first[0]);
    expected += turnRows(first[1]) + attempt("") + outcomeRows(first[1]);
    expected += turnRows(first[2]) + pos(18, 1) + clearLine + "Hit Return to play your 2" +
                outcomeRows(first[2]);
    expected += finalScreen(first[2].myScore, first[2].otherScore);
    expected += fixedParts() + turnRows(second[0]) + attempt("") + outcomeRows(second[0]);
    expected += turnRows(second[1]) + attempt("Nothing after the number, please") + attempt("") +
                outcomeRows(second[1]);
    expected += turnRows(second[2]) + pos(18, 1) + clearLine + "Hit Return to play your 1" +
                outcomeRows(second[2]);
    expected += finalScreen(second[2].myScore, second[2].otherScore);

    TempDir dir;
    RunResult run = runAgainstMatch(dir, input);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, startMessages);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(withoutTimes(readFile(dir.file("tarn.log"))), expectedLog(games, false));
}

// One play gives two Turns, the second unfinished. End of input gets the same message as an empty
// line but no new prompt; the status is 1, and the log still receives its closing lines, without a
// final score.
TEST(HumanStrategy, EndOfInputWhileACardIsAwaitedAbandonsTheMatch) {
    setRandomSeed(12345);
    std::vector<std::vector<Turn>> games{playMatchGame(3, {1})};
    const std::vector<Turn>& turns = games[0];
    TempDir dir;
    RunResult run = runAgainstMatch(dir, "1\n");
    EXPECT_EQ(run.out, fixedParts() + turnRows(turns[0]) + attempt("") + outcomeRows(turns[0]) +
                           turnRows(turns[1]) + attempt("Enter a card that you have"));
    EXPECT_EQ(run.err, startMessages + "End of input: the game is abandoned.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withoutTimes(readFile(dir.file("tarn.log"))), expectedLog(games, true));
}

// The third, empty line plays the last card, so the input ends exactly at the question. Unlike an
// abandoned match, this exits with 0 and logs the score.
TEST(HumanStrategy, EndOfInputAtTheQuestionMeansNo) {
    setRandomSeed(12345);
    std::vector<std::vector<Turn>> games{playMatchGame(3, {1, 2, 3})};
    const Turn& last = games[0].back();
    TempDir dir;
    RunResult run = runAgainstMatch(dir, "1\n2\n\n");
    std::string question = finalScreen(last.myScore, last.otherScore);
    // Guards the subtraction below, which would wrap if the output were shorter than the question.
    ASSERT_GE(run.out.size(), question.size());
    EXPECT_EQ(run.out.substr(run.out.size() - question.size()), question);
    EXPECT_EQ(run.err, startMessages);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(withoutTimes(readFile(dir.file("tarn.log"))), expectedLog(games, false));
}

// The expected text grows step by step and is compared while the program still waits, so anything
// left in an output buffer would make the comparison fail.
TEST(HumanStrategy, EverythingWrittenIsVisibleWhileItWaitsForInput) {
    setRandomSeed(12345);
    std::vector<Turn> turns = playMatchGame(3, {1, 2, 3});
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    LiveRun run({"-c3", "match", "human"}, dir.path());
    // The half of attempt that is written before reading; the row 24 half joins expected once a
    // card has been typed.
    const std::string nextAttempt = pos(18, 19) + clearLine;
    std::string expected = fixedParts() + turnRows(turns[0]) + nextAttempt;
    EXPECT_EQ(run.outputWhenAsLongAs(expected), expected);
    EXPECT_TRUE(run.type("5\n"));
    expected += pos(24, 1) + clearLine + "You don't have card 5" + nextAttempt;
    EXPECT_EQ(run.outputWhenAsLongAs(expected), expected);
    EXPECT_TRUE(run.type("1\n"));
    expected += pos(24, 1) + clearLine + outcomeRows(turns[0]) + turnRows(turns[1]) + nextAttempt;
    EXPECT_EQ(run.outputWhenAsLongAs(expected), expected);
    EXPECT_TRUE(run.type("2\n"));
    expected +=
        pos(24, 1) + clearLine + outcomeRows(turns[1]) + turnRows(turns[2]) + lastTurnRow(turns[2]);
    EXPECT_EQ(run.outputWhenAsLongAs(expected), expected);
    EXPECT_TRUE(run.type("\n"));
    expected += outcomeRows(turns[2]) + finalScreen(turns[2].myScore, turns[2].otherScore);
    EXPECT_EQ(run.outputWhenAsLongAs(expected), expected);
    EXPECT_TRUE(run.type("n\n"));
}

// ---------------------------------------------------------------- on a real terminal

std::string withoutTrailingBlanks(std::string row) {
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row goes.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// The stake row as it reads on the screen.
std::string shownStakeRow(const Turn& t) {
    size_t left = t.mine.size();
    std::string row = "Up card: " + std::to_string(t.deck[left - 1]);
    row.resize(14, ' ');
    row += "Rest of the deck: ";
    for (size_t i = left - 1; i-- > 0;) row += width3(t.deck[i]);
    return withoutTrailingBlanks(row);
}

// 46 columns reach the end of card 13. Subtracting 1 turns the screen column into a string index:
// card 1 replaces indexes 7 to 9.
std::string shownHandRow(const std::string& label, const std::vector<int>& cards) {
    std::string row = label;
    row.resize(46, ' ');
    for (int card : cards) row.replace((size_t)cardColumnOf(card) - 1, 3, width3(card));
    return withoutTrailingBlanks(row);
}

using Rows = std::map<int, std::string>;

// The rows a turn's chooseCard shows, on a board that was drawn afresh if fresh is set.
Rows boardRows(const Turn& t, bool fresh) {
    Rows rows{{11, shownStakeRow(t)},
              {15, shownHandRow("Yours: ", t.mine)},
              {16, shownHandRow("Mine:  ", t.other)}};
    if (!fresh) return rows;
    // Blank rows are listed too, to show that nothing of an earlier screen remains. The zero
    // scores make these rows right for a game's first turn.
    rows.insert({{1, std::string(80 - 1 - banner.size(), ' ') + banner},
                 {2, ""},
                 {3, ""},
                 {5, "THE SCORE"},
                 {6, "You: 0"},
                 {7, "Me:  0"},
                 {10, "THE STAKE"},
                 {14, "THE CARDS"},
                 {18, "What do you play?"},
                 {24, ""}});
    return rows;
}

Rows outcomeShown(const Turn& t) {
    return {{2, "You played " + std::to_string(t.myCard)},
            {3, "I played   " + std::to_string(t.otherCard)},
            {6, "Your score: " + std::to_string(t.myScore)},
            {7, "My score:   " + std::to_string(t.otherScore)},
            {24, ""}};
}

Rows merged(Rows a, const Rows& b) {
    for (const auto& row : b) a[row.first] = row.second;
    return a;
}

TEST(HumanStrategy, PlaysAWholeGameOnARealTerminal) {
    if (!haveTmux()) {
        if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    std::vector<int> ascending;
    for (int card = 1; card <= 13; card++) ascending.push_back(card);
    setRandomSeed(12345);
    std::vector<Turn> game = playMatchGame(13, ascending);
    // Must follow the first replay, whose final random state deals this game; with no plays it
    // holds just the opening turn.
    Turn nextGame = playMatchGame(13, {}).front();

    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    TerminalSession terminal(dir.path(), std::string(TARN_BINARY) + " match human");
    ASSERT_TRUE(terminal.isStarted());

    ASSERT_EQ(terminal.waitFor(boardRows(game[0], true)), "");
    terminal.type("14");
    ASSERT_EQ(terminal.waitFor({{24, "Cards range from 1 to 13"}, {18, "What do you play?"}}), "");
    // Stops before the last turn, which takes a Return rather than a card. Each wait covers turn
    // t's outcome and the next board, so the next card is typed once that board is up.
    for (size_t t = 0; t + 1 < game.size(); t++) {
        SCOPED_TRACE("turn " + std::to_string(t + 1));
        terminal.type(std::to_string(game[t].myCard));
        ASSERT_EQ(terminal.waitFor(merged(outcomeShown(game[t]), boardRows(game[t + 1], false))),
                  "");
    }
    ASSERT_EQ(terminal.waitFor({{18, "Hit Return to play your 13"}}), "");
    terminal.type("");
    const Turn& last = game.back();
    ASSERT_EQ(terminal.waitFor({{1, banner},
                                {2, ""},
                                {3, "Final score:"},
                                {4, resultLine(last.myScore, last.otherScore) + "."},
                                {5, ""},
                                {6, "Do you want another game?<y|N>"},
                                {7, ""}}),
              "");
    terminal.type("y");
    EXPECT_EQ(terminal.waitFor(boardRows(nextGame, true)), "");
}

}  // namespace

}  // namespace tarn
