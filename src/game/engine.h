// The game engine: the deal (shuffled, or typed in once with -cp) and one game of turns,
// scored with tied stakes carried over, reported to an observer as typed events.
#pragma once

#include <cstdint>

#include "base/base.h"

namespace tarn {

class Strategy;

// Sees the events of the games the engine plays: the log writer, replay and the league
// runner are observers. Every operation does nothing unless overridden.
class GameObserver {
  public:
    virtual ~GameObserver() = default;
    // A game begins; state is the random source's state before its deal.
    virtual void gameStarts(std::uint32_t state) { (void)state; }
    // A turn has been scored: A's card and B's card.
    virtual void moveMade(int cardA, int cardB) { (void)cardA, (void)cardB; }
    // The game's last turn has been scored: A's and B's final scores.
    virtual void gameEnds(int scoreA, int scoreB) { (void)scoreA, (void)scoreB; }
    // True once the observer can no longer follow the match (the log cannot be written): the
    // engine then ends the game at once, without asking for another.
    virtual bool endsMatch() const { return false; }
};

// Passes every event on to two observers, the first first; either may be null.
class ObserverPair : public GameObserver {
  public:
    ObserverPair(GameObserver* first, GameObserver* second) : first(first), second(second) {}
    void gameStarts(std::uint32_t state) override {
        if (first != nullptr) first->gameStarts(state);
        if (second != nullptr) second->gameStarts(state);
    }
    void moveMade(int cardA, int cardB) override {
        if (first != nullptr) first->moveMade(cardA, cardB);
        if (second != nullptr) second->moveMade(cardA, cardB);
    }
    void gameEnds(int scoreA, int scoreB) override {
        if (first != nullptr) first->gameEnds(scoreA, scoreB);
        if (second != nullptr) second->gameEnds(scoreA, scoreB);
    }
    bool endsMatch() const override {
        return (first != nullptr && first->endsMatch()) ||
               (second != nullptr && second->endsMatch());
    }

  private:
    GameObserver *first, *second;
};

// The largest magnitude of a value typed into a preset deal. Sums of 13 such stakes, and the
// differences and small multiples of cards that the players and the board form, stay far
// inside an int; and the payoffs stay small enough that the solver's rounding keeps clear of
// its check of its bounds (at a million it does not).
constexpr int PresetLimit = 10000;

// Everything one game works on. The hands, the deck and cardsLeft are the engine's; players
// see them only through chooseCard's read-only arguments. The preset deal is read once, at
// the first game of a preset match, and copied into every later game.
struct Game {
    int size = Suitsize;
    bool presetDeal = false;
    bool presetToRead = true;
    int presetFirst[Suitsize] = {}, presetOther[Suitsize] = {}, presetDeck[Suitsize] = {};
    int handA[Suitsize] = {}, handB[Suitsize] = {}, deck[Suitsize] = {};
    int cardsLeft = 0;
    int scoreA = 0, scoreB = 0;
};

// How a game ended.
enum class GameEnd {
    Again,        // both players asked for another game
    Stop,         // a player did not
    Abandoned,    // input ended (preset deal or the interactive player); the game is unfinished
    Interrupted,  // a signal (stopSignal) or the observer ended the match; maybe unfinished
};

// Plays one game of game.size cards between a and b (a always asked first). A signal or an
// observer that ends the match is looked at before the game, before each turn and once both
// cards of a turn are chosen (that turn is then not scored), and after the last turn.
GameEnd playGame(Game& game, Strategy* a, Strategy* b, GameObserver* observer);

// Fills the preset deal as if it had been typed in (size values each), so no prompt follows.
void loadPresetDeal(Game& game, const int* first, const int* other, const int* deck);

// The stake deck of a normal deal: the cards 1..size shuffled with size draws of the one random
// source (deck[t] swapped with a place drawn over the whole deck), deck[size-1] coming up first.
// From a given random state it is the deck the engine deals from that state.
void shuffleDeck(int size, int* deck);

// Reads size integers from the blank-, tab- or comma-separated tokens of one preset line
// (changing the line). Returns 0, or the number of the first item missing, unreadable or
// beyond PresetLimit.
int parsePresetLine(int size, char* line, int* values);

}  // namespace tarn
