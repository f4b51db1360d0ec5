// The interactive player: a full-screen board on an 80 x 24 ANSI terminal, on which a person
// types the card to play, and the terminal commands that draw it.
#pragma once

#include <ostream>

#include "game/strategy.h"

namespace tarn {

// A terminal command, inserted into an output stream between texts. The commands and the
// two fixed texts of plhuman.cpp (clear the screen, clear to the end of the row) are the
// only places that spell out escape sequences.
class ScreenCommand {
  public:
    virtual ~ScreenCommand() = default;
    // Writes the command's escape sequence to out; returns out.
    virtual std::ostream& writeTo(std::ostream& out) const = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ScreenCommand& command) {
    return command.writeTo(out);
}

// Selects a graphic rendition: 7 is reverse video, 0 switches every attribute off.
class ScreenAttribute : public ScreenCommand {
  public:
    explicit ScreenAttribute(signed char code) : code(code) {}
    std::ostream& writeTo(std::ostream& out) const override;

    const signed char code;
};

// Moves the cursor; rows and columns count from 1 at the top left.
class CursorPosition : public ScreenCommand {
  public:
    CursorPosition(int column, int row) : column(column), row(row) {}
    std::ostream& writeTo(std::ostream& out) const override;

    const int column;
    const int row;
};

// Moves the cursor to the start of a row and erases the row.
class RowErase : public ScreenCommand {
  public:
    explicit RowErase(int row) : row(row) {}
    std::ostream& writeTo(std::ostream& out) const override;

    const int row;
};

// What a program adds to the board beside tarn's own (tarnsolve's analysis); tarn's board
// has none. It draws on the rows the board leaves free: FirstFreeRow to LastFreeRow during a
// game, and from GameEndRow on under the final score.
class BoardAdditions {
  public:
    static constexpr int FirstFreeRow = 19, LastFreeRow = 23, GameEndRow = 6;
    virtual ~BoardAdditions() = default;
    // Drawn after the board's fixed parts, each time they are drawn.
    virtual void drawFixedParts(std::ostream& out) = 0;
    // Whether a line typed for a card that holds "?" alone or a number and "?" is a request
    // (else it is answered as any line that is no card).
    virtual bool answersRequests() const = 0;
    // Answers a request, "?" alone (card 0) or a number and "?" (card); the board then asks
    // for the card again. The position is as chooseCard was given it.
    virtual void answerRequest(std::ostream& out, int card, int cardsLeft, const int* myHand,
                               const int* otherHand, const int* deck) = 0;
    // Drawn under the final score, before the question for another game.
    virtual void drawGameEnd(std::ostream& out, int myScore, int otherScore) = 0;
};

class HumanStrategy : public Strategy {
  public:
    HumanStrategy() : Strategy("human") {}
    bool isInteractive() override { return true; }
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override;
    bool gameOver(int myScore, int otherScore) override;
    void matchInterrupted() override;

    // The next chooseCard clears the screen and draws the fixed parts of the board first.
    bool redrawBoard = true;
    // Something has been drawn on the screen.
    bool screenUsed = false;
    // What the board shows beside its own, or null (tarn's board).
    BoardAdditions* additions = nullptr;
};

std::unique_ptr<Strategy> newHumanStrategy(const char* name);
extern NamedStrategyFactory humanFactory;

}  // namespace tarn
