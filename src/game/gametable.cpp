#include "game/gametable.h"

#include <cstdlib>

namespace tarn {

GameTable::~GameTable() {
    std::free(games);
    std::free(position);
}

bool GameTable::keep(const KeptGame& game) {
    std::uint32_t s = game.start;
    if (s >= RandomStates || (known[s / 64] >> (s % 64) & 1) != 0) return false;
    if (games == nullptr && !gamesFailed) {
        games = (KeptGame*)std::calloc(RandomStates, sizeof(KeptGame));
        gamesFailed = games == nullptr;
    }
    if (games == nullptr) return false;
    games[count] = game;
    if (position != nullptr) position[s] = count;
    known[s / 64] |= std::uint64_t(1) << (s % 64);
    following = ++count;
    return true;
}

// A kept game met out of the order it was kept in: the run came back to a state other than
// the one after the game before, or the first time, at the start of its cycle. The places
// are made then, once, from the games kept so far.
const KeptGame* GameTable::findOutOfTurn(std::uint32_t start) {
    if (position == nullptr && !positionFailed) {
        position = (std::uint32_t*)std::malloc(RandomStates * sizeof(std::uint32_t));
        positionFailed = position == nullptr;
        if (position != nullptr)
            for (std::uint32_t k = 0; k < count; k++) position[games[k].start] = k;
    }
    if (position == nullptr) return nullptr;  // the game is played again
    following = position[start] + 1;
    return &games[position[start]];
}

}  // namespace tarn
