#include "game/engine.h"

#include <cstdio>
#include <cstring>

#include "base/signals.h"
#include "base/text.h"
#include "game/random.h"
#include "game/strategy.h"

namespace tarn {

// A game's card count is 1..Suitsize; the report's texts are fixed.
constexpr CheckSite SizeInRange = {"size > 0 && size <= Suitsize", "tarn", 472};

int parsePresetLine(int size, char* line, int* values) {
    char* rest = nullptr;
    char* token = strtok_r(line, " \t,", &rest);
    for (int k = 1; k <= size; k++) {
        int value = 0;
        if (token == nullptr || !readDecimal(token, value)) return k;
        if (value < -PresetLimit || value > PresetLimit) return k;
        values[k - 1] = value;
        token = strtok_r(nullptr, " \t,", &rest);
    }
    return 0;
}

// Reads one line of standard input as fgets does: at most capacity - 1 characters, the
// newline included. False when the input ends before the first character, or a signal
// ends the match.
static bool readLine(char* line, int capacity) {
    int length = 0;
    while (length < capacity - 1) {
        int c = readInputChar();
        if (c == EOF) break;
        line[length++] = (char)c;
        if (c == '\n') break;
    }
    line[length] = '\0';
    return length > 0 && stopSignal() == 0;
}

// Prompts on standard error and reads size integers from one line of standard input,
// asking again until one line supplies them all. Returns false at end of input.
static bool readPreset(int size, const char* prompt, int* values) {
    for (;;) {
        std::fflush(stdout);
        std::fputs(prompt, stderr);
        char line[100];
        if (!readLine(line, sizeof line)) return false;
        if (line[0] == '\n') {
            std::fputs("Hey, enter something.\n", stderr);
            continue;
        }
        int failed = parsePresetLine(size, line, values);
        if (failed == 0) return true;
        std::fprintf(stderr, "Failed to read item %d. Try again.\n", failed);
    }
}

void loadPresetDeal(Game& game, const int* first, const int* other, const int* deck) {
    std::memcpy(game.presetFirst, first, sizeof(int) * (size_t)game.size);
    std::memcpy(game.presetOther, other, sizeof(int) * (size_t)game.size);
    std::memcpy(game.presetDeck, deck, sizeof(int) * (size_t)game.size);
    game.presetToRead = false;
}

// The preset deal, read at the first game; false when the input ends first.
static bool dealPreset(Game& g) {
    if (g.presetToRead) {
        g.presetToRead = false;
        if (!readPreset(g.size, "First hand: ", g.presetFirst) ||
            !readPreset(g.size, "Other hand: ", g.presetOther) ||
            !readPreset(g.size, "Deck:       ", g.presetDeck))
            return false;
    }
    std::memcpy(g.handA, g.presetFirst, sizeof(int) * (size_t)g.size);
    std::memcpy(g.handB, g.presetOther, sizeof(int) * (size_t)g.size);
    std::memcpy(g.deck, g.presetDeck, sizeof(int) * (size_t)g.size);
    return true;
}

void shuffleDeck(int size, int* deck) {
    for (int i = 0; i < size; i++) deck[i] = i + 1;
    for (int t = 0; t < size; t++) {
        int j = (int)(uniformRandom() * size);
        int swap = deck[t];
        deck[t] = deck[j];
        deck[j] = swap;
    }
}

// Both hands 1..size ascending, and the deck shuffled.
static void dealShuffled(Game& g) {
    for (int i = 0; i < g.size; i++) g.handA[i] = g.handB[i] = i + 1;
    shuffleDeck(g.size, g.deck);
}

// Takes a played card out of a hand in the pass the engine makes at position i.
static void removeAt(int* hand, int i, int card, int cardsLeft) {
    if (hand[i] != card) return;
    for (int k = i; k + 1 < cardsLeft; k++) hand[k] = hand[k + 1];
}

// Scores a turn: the higher card takes the stake; a tie carries it onto the next stake card,
// or, on the last turn, gives it to nobody.
static void scoreTurn(Game& g, int cardA, int cardB) {
    int stake = g.deck[g.cardsLeft - 1];
    if (cardA > cardB)
        g.scoreA = addWrapping(g.scoreA, stake);
    else if (cardB > cardA)
        g.scoreB = addWrapping(g.scoreB, stake);
    else if (g.cardsLeft > 1)
        g.deck[g.cardsLeft - 2] = addWrapping(g.deck[g.cardsLeft - 2], stake);
}

// True once the match must end: a signal asked for it, or the observer cannot go on.
static bool mustStop(const GameObserver* observer) {
    return stopSignal() != 0 || (observer != nullptr && observer->endsMatch());
}

// How a game that cannot go on ended: cut short by the match's end, or by the input's.
static GameEnd cutShort(const GameObserver* observer) {
    return mustStop(observer) ? GameEnd::Interrupted : GameEnd::Abandoned;
}

GameEnd playGame(Game& g, Strategy* a, Strategy* b, GameObserver* observer) {
    check(g.size > 0 && g.size <= Suitsize, SizeInRange);
    if (mustStop(observer)) return GameEnd::Interrupted;
    if (observer != nullptr) observer->gameStarts(getRandomSeed());
    if (g.presetDeal) {
        if (!dealPreset(g)) return cutShort(observer);
    } else {
        dealShuffled(g);
    }
    g.scoreA = g.scoreB = 0;
    for (g.cardsLeft = g.size; g.cardsLeft >= 1; g.cardsLeft--) {
        if (mustStop(observer)) return GameEnd::Interrupted;
        int cardA = a->chooseCard(g.cardsLeft, g.handA, g.handB, g.deck);
        if (cardA == AbandonCard || mustStop(observer)) return cutShort(observer);
        int cardB = b->chooseCard(g.cardsLeft, g.handB, g.handA, g.deck);
        if (cardB == AbandonCard || mustStop(observer)) return cutShort(observer);
        scoreTurn(g, cardA, cardB);
        a->observeRound(cardA, cardB, g.scoreA, g.scoreB);
        b->observeRound(cardB, cardA, g.scoreB, g.scoreA);
        for (int i = 0; i < g.cardsLeft; i++) {
            removeAt(g.handA, i, cardA, g.cardsLeft);
            removeAt(g.handB, i, cardB, g.cardsLeft);
        }
        if (observer != nullptr) observer->moveMade(cardA, cardB);
    }
    if (observer != nullptr) observer->gameEnds(g.scoreA, g.scoreB);
    if (mustStop(observer)) return GameEnd::Interrupted;
    bool again = a->gameOver(g.scoreA, g.scoreB) && b->gameOver(g.scoreB, g.scoreA);
    return again ? GameEnd::Again : GameEnd::Stop;
}

}  // namespace tarn
