// Remembered games: between two players that keep nothing between games a game is fixed by
// the random state it starts from, and a run falls into a cycle of games after about one lap
// of the generator. The table keeps each game played by its start state, with its moves, its
// final score, the state it ends in and what it printed under -v or -vv, and gives a game
// met again back to the observers, the random source and standard output, byte for byte as
// playing it would, without playing it.
#pragma once

#include <cstdint>
#include <string>

#include "base/base.h"
#include "game/engine.h"

namespace tarn {

class Strategy;

// The printed output the table keeps at most, in bytes; a game whose output would not fit
// is played again each time it comes.
constexpr size_t RememberedOutputLimit = 64u << 20;

class GameMemory {
  public:
    GameMemory() = default;
    GameMemory(const GameMemory&) = delete;
    GameMemory& operator=(const GameMemory&) = delete;
    ~GameMemory();

    // One game of a and b as playGame plays it: given back when its start state is in the
    // table, else played and, when it was played to its end, remembered.
    GameEnd play(Game& game, Strategy* a, Strategy* b, GameObserver* observer);

    long long gamesRemembered = 0, gamesGivenBack = 0;

  private:
    // One start state's game: 48 bytes, at most one per state of the generator.
    struct Entry {
        std::uint32_t endState;
        std::int32_t scoreA, scoreB;
        std::uint32_t outputAt, outputLength;  // its printed output, within `output`
        std::int8_t cardA[Suitsize], cardB[Suitsize];
        bool known;
    };
    static_assert(sizeof(Entry) == 48, "tarn(6) states 48 bytes a remembered game");
    GameEnd giveBack(const Entry& entry, std::uint32_t start, Game& game, Strategy* a, Strategy* b,
                     GameObserver* observer);

    Entry* table = nullptr;  // RandomStates entries, zeroed pages taken as they are used
    bool tableFailed = false;
    std::string output;  // the printed output of the remembered games, one after another
};

// True when a match of a and b may remember its games: both keep nothing between games.
bool mayRememberGames(const Strategy* a, const Strategy* b);

}  // namespace tarn
