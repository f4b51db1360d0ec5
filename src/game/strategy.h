// The player interface and the factories that make players by name.
#pragma once

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace tarn {

// What chooseCard returns when the player can give no card (the interactive player's input
// has ended); the engine then ends the game at once and the match is abandoned. No dealt or
// typed-in card has this value.
constexpr int AbandonCard = INT_MIN;

// One player of the game. Every array argument is the engine's own, read-only, and seen
// from the receiving player's side: deck[cardsLeft-1] is the current stake, and the hands
// are ascending after a normal deal (a preset deal keeps the order in which it was typed).
class Strategy {
  public:
    explicit Strategy(const char* name) : name(name) {}
    virtual ~Strategy() = default;
    virtual bool isInteractive() { return false; }
    virtual int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                           const int* deck) = 0;
    virtual void observeRound(int myCard, int otherCard, int myScore, int otherScore) {
        (void)myCard, (void)otherCard, (void)myScore, (void)otherScore;
    }
    virtual bool gameOver(int myScore, int otherScore) {
        (void)myScore, (void)otherScore;
        return true;
    }
    // The match ends before its time (a signal, a failed log write): an interactive player
    // leaves its terminal usable.
    virtual void matchInterrupted() {}
    // A player declares here that it keeps nothing between games: every card it chooses
    // depends only on chooseCard's arguments and the draws it makes from the random source,
    // observeRound changes nothing and gameOver depends only on the scores. A game between
    // two such players is then fixed by the random state it starts from, so tarn may give a
    // game met before back from its table of remembered games instead of playing it. The
    // default, false, is right for every player that learns, counts or asks a person.
    virtual bool keepsNothingBetweenGames() const { return false; }

    std::string name;
};

class StrategyFactory {
  public:
    virtual ~StrategyFactory() = default;
    // A new player owned by the caller when the name is one of this factory's, else null.
    virtual std::unique_ptr<Strategy> create(const char* name) = 0;
    // Writes this factory's help lines to out (standard error in the listing that follows an
    // unknown name, standard output for --help).
    virtual void printHelp(std::FILE* out) = 0;
};

// Makes a player for exactly one name, matched whole and without regard to ASCII case.
class NamedStrategyFactory : public StrategyFactory {
  public:
    using Creator = std::unique_ptr<Strategy> (*)(const char* name);
    NamedStrategyFactory(const char* name, Creator newStrategy, const char* helpText)
        : name(name), newStrategy(newStrategy), helpText(helpText) {}
    std::unique_ptr<Strategy> create(const char* name) override;
    void printHelp(std::FILE* out) override;

  private:
    std::string name;
    Creator newStrategy;
    std::string helpText;
};

// Whole-string comparison that folds the ASCII letters only.
bool equalsIgnoreCase(const char* a, const char* b);

}  // namespace tarn
