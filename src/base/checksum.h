// The checksum of the league's files: 64-bit FNV-1a over bytes, written as 16 lower-case hex
// digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

constexpr std::uint64_t Fnv1aBasis = 0xcbf29ce484222325ULL;

// FNV-1a of the bytes, continued from hash (the basis for a fresh checksum).
std::uint64_t fnv1a64(const void* bytes, std::size_t size, std::uint64_t hash = Fnv1aBasis);

// The value as 16 lower-case hex digits.
std::string hex16(std::uint64_t value);

}  // namespace tarn
