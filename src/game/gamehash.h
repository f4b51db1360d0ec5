// The hash of one game, its moves and its final score, from both sides at once: sideA with
// A's card first in every move, sideB with B's first. Two games are one when their hashes
// are equal. The log's scanner can take it as it reads a game, the replay as it plays one.
#pragma once

#include <cstdint>

namespace tarn {

// The finaliser of splitmix64 over a state and a last word: every bit of either reaches
// every bit of the result.
inline std::uint64_t mixHash(std::uint64_t state, std::uint64_t word) {
    std::uint64_t x = state ^ word;
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct GameHash {
    std::uint64_t sideA = 0, sideB = 0;

    void addMove(int cardA, int cardB) {
        sideA = step(sideA, pack(cardA, cardB));
        sideB = step(sideB, pack(cardB, cardA));
    }

    // Adds the final score and gives the finished hashes; the next game starts afresh.
    void finish(int scoreA, int scoreB, std::uint64_t& hashA, std::uint64_t& hashB) {
        const std::uint64_t scoreTag = 0x5c0e5c0e00000000ull;  // a score is no move
        hashA = mixHash(mixHash(sideA, scoreTag), pack(scoreA, scoreB));
        hashB = mixHash(mixHash(sideB, scoreTag), pack(scoreB, scoreA));
        sideA = sideB = 0;
    }

  private:
    // One step for a move: a multiply and a shift, each a bijection of 64 bits, so that
    // different states stay different; finish mixes thoroughly.
    static std::uint64_t step(std::uint64_t state, std::uint64_t word) {
        std::uint64_t x = (state ^ word) * 0x9e3779b97f4a7c15ull;
        return x ^ (x >> 29);
    }
    static std::uint64_t pack(int first, int second) {
        return (std::uint64_t)(std::uint32_t)first << 32 | (std::uint32_t)second;
    }
};

}  // namespace tarn
