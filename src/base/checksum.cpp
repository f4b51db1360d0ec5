/*
 * Folds bytes into a running hash, xor before multiply, so consecutive pieces chained through the
 * hash argument give the same value as the whole.
 */
#include "base/checksum.h"

#include "base/text.h"

namespace tarn {

std::uint64_t fnv1a64(const void* bytes, std::size_t size, std::uint64_t hash) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; i++) {
        hash ^= p[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hex16(std::uint64_t value) {
    return format("%016llx", (unsigned long long)value);
}

}  // namespace tarn
