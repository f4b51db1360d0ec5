// The player interface, the factories that make players by name, and their registry.
#pragma once

#include <string>

// One player of the game. Every array argument is the engine's own, read-only, and seen
// from the receiving player's side: hands ascending, deck[cardsLeft-1] the current stake.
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

    std::string name;
};

class StrategyFactory {
public:
    virtual ~StrategyFactory() = default;
    // A new player owned by the caller when the name is one of this factory's, else nullptr.
    virtual Strategy* create(const char* name) = 0;
    // Writes this factory's help lines to standard error.
    virtual void printHelp() = 0;
};

// Makes a player for exactly one name, matched whole and without regard to ASCII case.
class NamedStrategyFactory : public StrategyFactory {
public:
    using Creator = Strategy* (*)(const char* name);
    NamedStrategyFactory(const char* name, Creator newStrategy, const char* helpText)
        : name(name), newStrategy(newStrategy), helpText(helpText) {}
    Strategy* create(const char* name) override;
    void printHelp() override;

private:
    std::string name;
    Creator newStrategy;
    std::string helpText;
};

// Whole-string comparison that folds the ASCII letters only.
bool equalsIgnoreCase(const char* a, const char* b);

// The factories in lookup and help order.
extern StrategyFactory* const strategyRegistry[];
extern const int strategyRegistrySize;
