// Open-addressing tables of solved states, one per number of cards left: linear probing
// from a slot that every bit of the key reaches, key 0 for an empty slot. A Level has a
// std::vector of Slot (each with a key) and a count of the keys used.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tarn {

// A level's table doubles before more than three quarters of its slots would be taken
// (with a hash that spreads the keys, linear probing then looks at 2.5 slots a key found).
constexpr std::size_t MaxLoadTaken = 3, MaxLoadOf = 4;

// Every bit of a key reaches every bit of its slot number (a 64-bit xor-shift-multiply
// finaliser): the carry and the lead sit in the key's top bits, and a state's leads and
// carries must not share one home slot.
inline std::uint64_t mixKey(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    return key ^ (key >> 33);
}

// The slot that holds key, or the empty slot where it goes (linear probing).
template <typename Slot>
inline std::size_t probe(const std::vector<Slot>& slots, std::uint64_t key) {
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = mixKey(key) & mask;
    while (slots[slot].key != 0 && slots[slot].key != key) slot = (slot + 1) & mask;
    return slot;
}

// Makes room for one more key: the table doubles when it would be too full.
template <typename Level>
inline void makeRoom(Level& level) {
    if (!level.slots.empty() && MaxLoadOf * (level.used + 1) <= MaxLoadTaken * level.slots.size())
        return;
    auto old = std::move(level.slots);
    level.slots.assign(old.empty() ? 64 : 2 * old.size(), {});
    for (const auto& s : old)
        if (s.key != 0) level.slots[probe(level.slots, s.key)] = s;
}

// Asks for key's home slot to be brought into the cache. Always inlined: GCC takes a call to
// it for one without effects (the prefetch is none it counts) and drops the call.
template <typename Slot>
__attribute__((always_inline)) inline void prefetchSlot(const std::vector<Slot>& slots,
                                                        std::uint64_t key) {
    if (!slots.empty()) __builtin_prefetch(&slots[mixKey(key) & (slots.size() - 1)]);
}

}  // namespace tarn
