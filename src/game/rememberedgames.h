// Remembered games: between two players that keep nothing between games a game is fixed by
// the random state it starts from, and a run falls into a cycle of games after about one lap
// of the generator. The table keeps each game played by its start state, with its moves, its
// final score, the state it ends in and what it printed under -v or -vv, and gives a game
// met again back to the observers, the random source and standard output, byte for byte as
// playing it would, without playing it: tarn's matches and the replay of logged runs.
// Games are kept in the order they were first played: a run that has fallen into a cycle
// meets them again in that order, so the table is read front to back, and a state is looked
// up in a bitmap of the states kept that stays in the first-level cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/base.h"
#include "game/engine.h"
#include "game/random.h"

namespace tarn {

class Strategy;

// One game, as kept: its start and end states, its moves and final scores, and where its
// printed output ends in the text of the remembered games' output.
struct KeptGame {
    std::uint32_t start, end;
    std::int32_t scoreA, scoreB;
    std::uint32_t outputEnd;
    std::int8_t cardA[Suitsize], cardB[Suitsize];
};
static_assert(sizeof(KeptGame) == 48, "a kept game takes 48 bytes");

// True when the cards can be kept: each fits a KeptGame's byte.
inline bool cardsFitKeptGame(int cardA, int cardB) {
    return cardA >= -128 && cardA <= 127 && cardB >= -128 && cardB <= 127;
}

// The games kept by their start state.
class GameTable {
  public:
    GameTable() = default;
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;
    ~GameTable();

    // The game kept for the start state, or nullptr.
    const KeptGame* find(std::uint32_t start) {
        if (start >= RandomStates || (known[start / 64] >> (start % 64) & 1) == 0) return nullptr;
        if (following < count && games[following].start == start) return &games[following++];
        return findOutOfTurn(start);
    }

    // Keeps the game, whose start state is below RandomStates and not kept yet; false (and
    // nothing kept) when the table cannot be had or the state is kept already.
    bool keep(const KeptGame& game);

    // The games kept, in the order they were kept.
    std::uint32_t size() const { return count; }
    const KeptGame& operator[](std::uint32_t k) const { return games[k]; }

  private:
    const KeptGame* findOutOfTurn(std::uint32_t start);

    KeptGame* games = nullptr;          // RandomStates places, zeroed pages taken as they fill
    std::uint32_t* position = nullptr;  // a kept state's place in games, made when first needed
    std::uint32_t count = 0;
    std::uint32_t following = 0;  // the place after the game last found or kept
    bool gamesFailed = false, positionFailed = false;  // could not be had: then not tried again
    std::uint64_t known[(RandomStates + 63) / 64] = {};
};

// The printed output the table keeps at most, in bytes; a game whose output would not fit
// is played again each time it comes.
constexpr size_t RememberedOutputLimit = 64u << 20;

class GameMemory {
  public:
    // One game of a and b as playGame plays it: given back when its start state is in the
    // table and mayGiveBack, else played and, when it was played to its end, remembered.
    GameEnd play(Game& game, Strategy* a, Strategy* b, GameObserver* observer,
                 bool mayGiveBack = true);

    long long gamesRemembered = 0, gamesGivenBack = 0;

  private:
    GameEnd giveBack(const KeptGame& kept, Game& game, Strategy* a, Strategy* b,
                     GameObserver* observer);

    GameTable table;
    std::string output;  // the printed output of the remembered games, one after another
};

// True when a match of a and b may remember its games: both keep nothing between games.
bool mayRememberGames(const Strategy* a, const Strategy* b);

}  // namespace tarn
