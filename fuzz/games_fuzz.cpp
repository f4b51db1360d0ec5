// Whole games of every player from fuzzed preset deals: values anywhere within the preset
// bound, at its edges, and just beyond it (where the line must be refused); the interactive
// player gets the fuzzed bytes as its input lines, then lines that play a card. Built with
// the sanitizers and no recovery, an overflow or a failed check anywhere is a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "game/engine.h"
#include "game/forwarding.h"
#include "game/random.h"
#include "players/registry.h"

namespace tarn {

namespace {

const char* const players[] = {"random", "human", "match", "matchp9", "matchm9", "matchp0",
                               "t000",   "t001",  "t010",  "t100",    "t101",    "t200"};
const int playerCount = sizeof players / sizeof players[0];

// The fuzz input read from the front; bytes past its end read as 0.
struct Bytes {
    const std::uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned next() { return at < size ? data[at++] : 0; }
};

// One value of a deal: a card, a small number, one near either edge of the bound, one
// anywhere within it, or one just beyond it.
int dealValue(Bytes& in) {
    unsigned kind = in.next() % 6;
    unsigned raw = in.next() | in.next() << 8 | in.next() << 16;
    switch (kind) {
        case 0:
            return 1 + (int)(raw % Suitsize);
        case 1:
            return (int)(raw % 27) - 13;
        case 2:
            return PresetLimit - (int)(raw % 4);
        case 3:
            return -PresetLimit + (int)(raw % 4);
        case 4:
            return (int)(raw % (2u * PresetLimit + 1)) - PresetLimit;
        default:
            return (raw & 1 ? 1 : -1) * (PresetLimit + 1 + (int)(raw >> 1) % 2);
    }
}

// Writes size values as a typed line and reads it back as the preset prompt does; false
// when the line is refused, which it must be exactly when a value lies beyond the bound.
bool typedLine(Bytes& in, int size, int* values) {
    int typed[Suitsize];
    std::string line;
    int beyond = 0;
    for (int k = 0; k < size; k++) {
        typed[k] = dealValue(in);
        if (beyond == 0 && (typed[k] > PresetLimit || typed[k] < -PresetLimit)) beyond = k + 1;
        line += std::to_string(typed[k]) + (k % 2 ? "," : " ");
    }
    line += "\n";
    if (parsePresetLine(size, &line[0], values) != beyond) std::abort();
    for (int k = 0; beyond == 0 && k < size; k++)
        if (values[k] != typed[k]) std::abort();
    return beyond == 0;
}

// A player that must play a card of its hand (or give up when its input ends).
class CheckedPlayer : public ForwardingStrategy {
  public:
    explicit CheckedPlayer(std::unique_ptr<Strategy> player)
        : ForwardingStrategy(std::move(player)) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        int card = ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
        bool held = card == AbandonCard && isInteractive();
        for (int i = 0; i < cardsLeft; i++) held = held || myHand[i] == card;
        if (!held) std::abort();
        return card;
    }
};

std::unique_ptr<Strategy> makePlayer(unsigned index) {
    std::unique_ptr<Strategy> made;
    if (findStrategy(players[index % playerCount], made) != Lookup::Found) std::abort();
    return std::make_unique<CheckedPlayer>(std::move(made));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static bool quiet = [] {
        std::cout.setstate(std::ios::badbit);  // the board is not looked at here
        return true;
    }();
    (void)quiet;
    Bytes in{data, size};
    Game game;
    game.size = 1 + (int)(in.next() % Suitsize);
    game.presetDeal = true;
    unsigned a = in.next(), b = in.next();
    setRandomSeed(in.next() | in.next() << 8 | in.next() << 16);
    int first[Suitsize], other[Suitsize], deck[Suitsize];
    if (!typedLine(in, game.size, first) || !typedLine(in, game.size, other) ||
        !typedLine(in, game.size, deck))
        return 0;
    loadPresetDeal(game, first, other, deck);

    // The person's lines: what is left of the input, then every card for every turn.
    std::string input((const char*)data + in.at, size - in.at);
    input += "\n";
    for (int turn = 0; turn < 2 * Suitsize; turn++)
        for (int card = 1; card <= Suitsize; card++) input += std::to_string(card) + "\n";
    FILE* script = fmemopen(&input[0], input.size(), "r");
    if (script == nullptr) return 0;
    FILE* saved = stdin;
    stdin = script;
    std::unique_ptr<Strategy> playerA = makePlayer(a), playerB = makePlayer(b);
    for (int g = 0;
         g < 2 && playGame(game, playerA.get(), playerB.get(), nullptr) == GameEnd::Again; g++) {
    }
    stdin = saved;
    std::fclose(script);
    return 0;
}

}  // namespace tarn
