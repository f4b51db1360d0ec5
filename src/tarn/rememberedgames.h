// Remembered games: between two players that keep nothing between games a game is fixed by
// the random state it starts from, and a run falls into a cycle of games after about one lap
// of the generator. The table keeps each game played by its start state, with its moves, its
// final score, the state it ends in and what it printed under -v or -vv, and gives a game
// met again back to the observers, the random source and standard output, byte for byte as
// playing it would, without playing it.
#pragma once

#include <cstddef>
#include <string>

#include "game/engine.h"
#include "game/gametable.h"

namespace tarn {

class Strategy;

// The printed output the table keeps at most, in bytes; a game whose output would not fit
// is played again each time it comes.
constexpr size_t RememberedOutputLimit = 64u << 20;

class GameMemory {
  public:
    // One game of a and b as playGame plays it: given back when its start state is in the
    // table, else played and, when it was played to its end, remembered.
    GameEnd play(Game& game, Strategy* a, Strategy* b, GameObserver* observer);

    long long gamesRemembered = 0, gamesGivenBack = 0;

  private:
    GameEnd giveBack(const KeptGame& kept, Game& game, Strategy* a, Strategy* b,
                     GameObserver* observer);

    GameTable table;     // each game's record ends where its printed output ends in `output`
    std::string output;  // the printed output of the remembered games, one after another
};

// True when a match of a and b may remember its games: both keep nothing between games.
bool mayRememberGames(const Strategy* a, const Strategy* b);

}  // namespace tarn
