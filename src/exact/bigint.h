// Signed integers of any size, for the exact solution of matrix games whose entries are too
// close for floating point: products, differences, exact quotients and comparisons, and the
// quotient of two as the nearest double or so. Every double is an integer times a power of
// two, so a matrix of doubles becomes a matrix of such integers once scaled.
#pragma once

#include <cstdint>
#include <vector>

namespace tarn {

struct BigInt {
    bool negative = false;
    std::vector<std::uint32_t> limbs;  // the magnitude, lowest limb first, no leading zero limbs
};

// The integer m x 2^shift for a whole number m (|m| < 2^63) and shift >= 0.
BigInt bigFromScaled(std::int64_t m, int shift);
BigInt bigFromInt(std::int64_t x);

int bigSign(const BigInt& a);  // -1, 0 or 1
// -1, 0 or 1 as a is below, equal to or above b.
int bigCompare(const BigInt& a, const BigInt& b);
BigInt bigMultiply(const BigInt& a, const BigInt& b);
BigInt bigSubtract(const BigInt& a, const BigInt& b);
BigInt bigAdd(const BigInt& a, const BigInt& b);
// a / b where b divides a exactly (b not 0); the result is undefined otherwise.
BigInt bigDivideExact(const BigInt& a, const BigInt& b);
// a / b as a double, within two units in the last place (b not 0).
double bigRatio(const BigInt& a, const BigInt& b);

}  // namespace tarn
