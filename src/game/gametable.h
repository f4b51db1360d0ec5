// The table of games kept by their start state. Between two players that keep nothing between
// games a game is fixed by the random state it starts from, so a program that plays or replays
// many such games keeps each one once and gives it back when its start state comes again.
// Games are kept in the order they were first played: a run that has fallen into a cycle
// meets them again in that order, so the table is read front to back, and a state is looked
// up by a bitmap of the states kept that stays in the first-level cache.
#pragma once

#include <cstdint>

#include "base/base.h"
#include "game/random.h"

namespace tarn {

// One game, as kept: its start and end states, its moves and final scores, and where its
// keeper's own record of it ends (tarn's printed output; 0 for a keeper that has none).
struct KeptGame {
    std::uint32_t start, end;
    std::int32_t scoreA, scoreB;
    std::uint32_t recordEnd;
    std::int8_t cardA[Suitsize], cardB[Suitsize];
};
static_assert(sizeof(KeptGame) == 48, "a kept game takes 48 bytes");

// True when the cards can be kept: each fits a KeptGame's byte.
inline bool cardsFitKeptGame(int cardA, int cardB) {
    return cardA >= -128 && cardA <= 127 && cardB >= -128 && cardB <= 127;
}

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

}  // namespace tarn
