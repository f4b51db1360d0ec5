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
};

std::unique_ptr<Strategy> newHumanStrategy(const char* name);
extern NamedStrategyFactory humanFactory;

}  // namespace tarn
