#include "players/humanplayer.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>

#include "base/base.h"
#include "base/signals.h"
#include "base/text.h"

namespace tarn {

std::ostream& ScreenAttribute::writeTo(std::ostream& out) const {
    return out << "\x1b[" << (int)code << 'm';
}

std::ostream& CursorPosition::writeTo(std::ostream& out) const {
    return out << "\x1b[" << row << ';' << column << 'H';
}

static const char clearToEndOfLine[] = "\x1b[K";

std::ostream& RowErase::writeTo(std::ostream& out) const {
    return out << CursorPosition(1, row) << clearToEndOfLine;
}

// ---------------------------------------------------------------- board layout

static const char yoursLabel[] = "Yours: ";
static const char mineLabel[] = "Mine:  ";  // as long as yoursLabel: both rows share columns
static const char cardPrompt[] = "What do you play? ";

// Clears the whole screen, and the current row from the cursor to its end.
static const char clearScreen[] = "\x1b[2J";

// The first column after the hand rows' labels, and the column where the card is typed;
// both computed from the labels' lengths at start-up.
static const int cardsColumn = (int)std::strlen(yoursLabel) + 1;
static const int inputColumn = (int)std::strlen(cardPrompt) + 1;

// The board speaks to the person: "You"/"Your" rows show the person's side (this player's
// myHand), "Me"/"My"/"Mine" rows the other player's. Here "own" is the person, "other" the
// other player.
namespace {
constexpr int ScreenWidth = 80;
constexpr int PlayedRow = 2;  // "You played", with "I played" on the row below
constexpr int ScoreTitleRow = 5, OwnScoreRow = 6, OtherScoreRow = 7;
constexpr int StakeTitleRow = 10, StakeRow = 11, RestOfDeckColumn = 15;
constexpr int CardsTitleRow = 14, OwnCardsRow = 15, OtherCardsRow = 16;
constexpr int InputRow = 18, MessageRow = 24;
}  // namespace

static CursorPosition moveTo(int row, int column) {
    return CursorPosition(column, row);
}

// The column where card c starts: every card keeps its own three columns.
static int cardColumn(int card) {
    return 3 * card + cardsColumn - 3;
}

static void drawFixedParts() {
    const char* banner = versionBanner();
    std::cout << clearScreen << moveTo(1, ScreenWidth - (int)std::strlen(banner)) << banner << '\n';
    std::cout << moveTo(ScoreTitleRow, 1) << "THE SCORE" << moveTo(OwnScoreRow, 1) << "You: 0"
              << moveTo(OtherScoreRow, 1) << "Me:  0" << moveTo(StakeTitleRow, 1) << "THE STAKE"
              << moveTo(CardsTitleRow, 1) << "THE CARDS" << moveTo(InputRow, 1) << cardPrompt;
}

// The current stake in reverse video, then the later stakes in the order they come up.
static void drawStakeRow(int cardsLeft, const int* deck) {
    std::cout << moveTo(StakeRow, 1) << clearToEndOfLine << "Up card: " << ScreenAttribute(7)
              << deck[cardsLeft - 1] << ScreenAttribute(0);
    std::cout << moveTo(StakeRow, RestOfDeckColumn) << "Rest of the deck: ";
    for (int i = cardsLeft - 2; i >= 0; i--) std::cout << std::setw(3) << deck[i];
}

static void drawHandRows(int cardsLeft, const int* myHand, const int* otherHand) {
    std::cout << moveTo(OtherCardsRow, 1) << clearToEndOfLine << mineLabel;
    std::cout << moveTo(OwnCardsRow, 1) << clearToEndOfLine << yoursLabel;
    for (int i = 0; i < cardsLeft; i++) {
        std::cout << moveTo(OtherCardsRow, cardColumn(otherHand[i])) << std::setw(3)
                  << otherHand[i];
        std::cout << moveTo(OwnCardsRow, cardColumn(myHand[i])) << std::setw(3) << myHand[i];
    }
}

// ---------------------------------------------------------------- reading the person's input

// Reads one character of standard input, once everything written so far is visible. A signal
// that ends the match reads as the end of input; the engine tells the two apart.
static int readChar() {
    std::cout.flush();
    return readInputChar();
}

// Reads on from c, a character already read, through the end of its line; false when the
// input ends first.
static bool finishLine(int c) {
    for (; c != '\n'; c = readChar()) {
        if (c == EOF) return false;
    }
    return true;
}

static bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

namespace {
// Standard input as a source of characters for readNumber, starting with one already read.
struct InputSource {
    int first;
    bool firstTaken = false;
    int get() {
        if (firstTaken) return readChar();
        firstTaken = true;
        return first;
    }
    void unget(int c) { std::ungetc(c, stdin); }
};
}  // namespace

// Reads a signed integer after blanks other than the newline; its base follows its prefix:
// "0x" with a hexadecimal digit after it hexadecimal, a leading 0 octal, else decimal. next
// gets the first character after the number, already read (EOF at end of input). Returns
// false when no number stands there or it does not fit in an int.
static bool readInteger(int& value, int& next) {
    int c = readChar();
    while (isBlank(c)) c = readChar();
    InputSource in{c};
    NumberRead number = readNumber(in, next, INT_MIN, INT_MAX, NumberBase::ByPrefix);
    value = (int)number.value;
    return number.found && number.fits;
}

static bool holds(int cardsLeft, const int* hand, int card) {
    for (int i = 0; i < cardsLeft; i++) {
        if (hand[i] == card) return true;
    }
    return false;
}

// After a number (or none) and "?": the rest of the line, true when only blanks stand before
// its end, which makes it a request; c gets the character that ends the blanks.
static bool requestEnds(int& c) {
    c = readChar();
    while (isBlank(c)) c = readChar();
    return c == '\n';
}

// Reads lines until one holds just a card of the hand, answering every other line on the
// message row (or, with additions, a request on its rows); returns the card, or AbandonCard
// when the input ends. A failed read leaves no stream error to reset: readInteger reports
// it, and stdin's only flag is the end.
static int readCard(int cardsLeft, const int* myHand, const int* otherHand, const int* deck,
                    BoardAdditions* additions) {
    for (;;) {
        std::cout << moveTo(InputRow, inputColumn) << clearToEndOfLine;
        int n = 0, next = EOF;
        bool read = readInteger(n, next);
        std::cout << moveTo(MessageRow, 1) << clearToEndOfLine;
        if (additions != nullptr && additions->answersRequests() && next == '?') {
            if (requestEnds(next)) {
                additions->answerRequest(std::cout, read ? n : 0, cardsLeft, myHand, otherHand,
                                         deck);
                continue;
            }  // text after it: answered as any other line that is no card
        }
        bool valid = false;
        if (!read)
            std::cout << "Enter a card that you have";
        else if (next != '\n')
            std::cout << "Nothing after the number, please";
        else if (n < 1 || n > Suitsize)
            std::cout << "Cards range from 1 to " << Suitsize;
        else if (!holds(cardsLeft, myHand, n))
            std::cout << "You don't have card " << n;
        else
            valid = true;
        if (!finishLine(next)) return AbandonCard;
        if (valid) return n;
    }
}

// ---------------------------------------------------------------- the player

int HumanStrategy::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    if (redrawBoard) {
        drawFixedParts();
        if (additions != nullptr) additions->drawFixedParts(std::cout);
        redrawBoard = false;
        screenUsed = true;
    }
    drawStakeRow(cardsLeft, deck);
    drawHandRows(cardsLeft, myHand, otherHand);
    if (cardsLeft > 1) return readCard(cardsLeft, myHand, otherHand, deck, additions);
    std::cout << moveTo(InputRow, 1) << clearToEndOfLine << "Hit Return to play your " << myHand[0];
    finishLine(readChar());  // whatever comes before Return, or the end of input, plays it
    return myHand[0];
}

void HumanStrategy::observeRound(int myCard, int otherCard, int myScore, int otherScore) {
    std::cout << moveTo(PlayedRow, 1) << clearToEndOfLine << "You played " << myCard << '\n'
              << clearToEndOfLine << "I played   " << otherCard;
    // The scores only grow, and their texts are longer than the first ones: no clearing.
    std::cout << moveTo(OtherScoreRow, 1) << "My score:   " << otherScore;
    std::cout << moveTo(OwnScoreRow, 1) << "Your score: " << myScore;
}

// Shows the final score and asks for another game; only a line starting with y or Y is yes,
// and the end of input is no.
bool HumanStrategy::gameOver(int myScore, int otherScore) {
    std::cout << clearScreen << moveTo(1, 1) << versionBanner() << "\n\nFinal score:\n";
    if (myScore == otherScore)
        std::cout << "Tie game, " << myScore << " all";
    else if (myScore > otherScore)
        std::cout << "You win, " << myScore << " to " << otherScore;
    else
        std::cout << "I win, " << otherScore << " to " << myScore;
    std::cout << ".\n\n";
    if (additions != nullptr) additions->drawGameEnd(std::cout, myScore, otherScore);
    redrawBoard = screenUsed = true;
    std::cout << "Do you want another game?<y|N> ";
    int c = readChar();
    finishLine(c);
    return c == 'y' || c == 'Y';
}

// Normal attributes, and the cursor at the start of the cleared message row, below the board
// as it stands.
void HumanStrategy::matchInterrupted() {
    if (!screenUsed) return;
    std::cout << ScreenAttribute(0) << moveTo(MessageRow, 1) << clearToEndOfLine;
    std::cout.flush();
}

std::unique_ptr<Strategy> newHumanStrategy(const char*) {
    return std::make_unique<HumanStrategy>();
}

NamedStrategyFactory humanFactory("human", newHumanStrategy, "human: Play interactively\n");

}  // namespace tarn
