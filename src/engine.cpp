#include "engine.h"

#include <cstdio>
#include <cstring>

#include "options.h"
#include "random.h"
#include "strategy.h"

int parsePresetLine(int size, char* line, int* values) {
    char* rest = nullptr;
    char* token = strtok_r(line, " \t,", &rest);
    for (int k = 1; k <= size; k++) {
        if (token == nullptr || !readDecimal(token, values[k - 1])) return k;
        token = strtok_r(nullptr, " \t,", &rest);
    }
    return 0;
}

// Prompts on standard error and reads size integers from one line of standard input,
// asking again until one line supplies them all. Returns false at end of input.
static bool readPreset(int size, const char* prompt, int* values) {
    for (;;) {
        std::fflush(stdout);
        std::fputs(prompt, stderr);
        char line[100];
        if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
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

// Both hands 1..size ascending, and the deck shuffled with size draws: deck[t] is swapped
// with a place drawn over the whole deck.
static void dealShuffled(Game& g) {
    for (int i = 0; i < g.size; i++) g.handA[i] = g.handB[i] = g.deck[i] = i + 1;
    for (int t = 0; t < g.size; t++) {
        int j = (int)(uniformRandom() * g.size);
        int swap = g.deck[t];
        g.deck[t] = g.deck[j];
        g.deck[j] = swap;
    }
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

GameEnd playGame(Game& g, Strategy* a, Strategy* b, GameObserver* observer) {
    check(g.size > 0 && g.size <= Suitsize, Check::SizeInRange);
    if (observer != nullptr) observer->gameStarts(getRandomSeed());
    if (g.presetDeal) {
        if (!dealPreset(g)) return GameEnd::Abandoned;
    } else {
        dealShuffled(g);
    }
    g.scoreA = g.scoreB = 0;
    for (g.cardsLeft = g.size; g.cardsLeft >= 1; g.cardsLeft--) {
        int cardA = a->chooseCard(g.cardsLeft, g.handA, g.handB, g.deck);
        if (cardA == AbandonCard) return GameEnd::Abandoned;
        int cardB = b->chooseCard(g.cardsLeft, g.handB, g.handA, g.deck);
        if (cardB == AbandonCard) return GameEnd::Abandoned;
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
    bool again = a->gameOver(g.scoreA, g.scoreB) && b->gameOver(g.scoreB, g.scoreA);
    return again ? GameEnd::Again : GameEnd::Stop;
}
