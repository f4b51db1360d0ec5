/*
 * Does signed arithmetic of unlimited size on a sign and a magnitude of 32-bit limbs, lowest limb
 * first. The signed operations settle the sign and leave the magnitudes to helpers that carry and
 * borrow through 64-bit intermediates. Results are trimmed of high zero limbs, so zero has no
 * limbs at all, and comparing, taking the sign and finding the top bits rely on that. Division is
 * for exact quotients only; bigRatio instead gives a double from the leading 64 bits of each side.
 */
#include "exact/bigint.h"

#include <cmath>

namespace tarn {

namespace {

using Limbs = std::vector<std::uint32_t>;

void trim(Limbs& x) {
    while (!x.empty() && x.back() == 0) x.pop_back();
}

int compareMagnitudes(const Limbs& a, const Limbs& b) {
    // With no high zero limbs, the magnitude with more limbs is the larger.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

Limbs addMagnitudes(const Limbs& a, const Limbs& b) {
    const Limbs& longer = a.size() >= b.size() ? a : b;
    const Limbs& shorter = a.size() >= b.size() ? b : a;
    Limbs sum(longer.size() + 1);
    std::uint64_t carry = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        carry += std::uint64_t{longer[i]} + (i < shorter.size() ? shorter[i] : 0);
        sum[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    sum[longer.size()] = static_cast<std::uint32_t>(carry);
    trim(sum);
    return sum;
}

// a - b for |a| >= |b|.
Limbs subtractMagnitudes(const Limbs& a, const Limbs& b) {
    Limbs difference(a.size());
    std::int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // At lowest d is -2^32, so one borrowed 2^32 is enough: 0 - 1 stores 4294967295 and
        // borrows 1 from the next limb.
        std::int64_t d = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
        borrow = d < 0;
        difference[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    trim(difference);
    return difference;
}

// The signed sum of a and of b with b's sign flipped when negateB.
BigInt signedSum(const BigInt& a, const BigInt& b, bool negateB) {
    const bool bNegative = b.negative != negateB;
    BigInt r;
    // Like signs add; unlike signs subtract the smaller magnitude from the larger and keep the
    // larger one's sign. For 5 - 7, b counts as negative, 7 - 5 leaves 2, and the result is -2.
    if (a.negative == bNegative) {
        r.limbs = addMagnitudes(a.limbs, b.limbs);
        r.negative = a.negative;
    } else if (compareMagnitudes(a.limbs, b.limbs) >= 0) {
        r.limbs = subtractMagnitudes(a.limbs, b.limbs);
        r.negative = a.negative;
    } else {
        r.limbs = subtractMagnitudes(b.limbs, a.limbs);
        r.negative = bNegative;
    }
    // Opposite numbers cancel to no limbs; a zero marked negative would compare below a plain
    // zero.
    if (r.limbs.empty()) r.negative = false;
    return r;
}

// The magnitude shifted right by bits (the bits shifted out are zero when it is called).
Limbs shiftRight(const Limbs& a, int bits) {
    const size_t whole = static_cast<size_t>(bits / 32);
    const int part = bits % 32;
    if (whole >= a.size()) return {};
    Limbs r(a.size() - whole);
    for (size_t i = 0; i < r.size(); ++i) {
        std::uint64_t x = a[i + whole];
        // The next limb's low bits fill the space that the shift opens at the top of this one.
        if (i + whole + 1 < a.size()) x |= std::uint64_t{a[i + whole + 1]} << 32;
        r[i] = static_cast<std::uint32_t>(x >> part);
    }
    trim(r);
    return r;
}

// The magnitude must be non-zero, as neither loop checks for the end. Limbs {0, 8} give 32 + 3 =
// 35.
int trailingZeroBits(const Limbs& a) {
    int bits = 0;
    size_t i = 0;
    while (a[i] == 0) ++i, bits += 32;
    std::uint32_t x = a[i];
    while ((x & 1) == 0) x >>= 1, ++bits;
    return bits;
}

// The top 64 bits of a non-zero magnitude and the power of two they stand for: the value is
// top x 2^exponent, less than 2^exponent below it.
void topBits(const Limbs& a, std::uint64_t* top, int* exponent) {
    int length = static_cast<int>(a.size()) * 32;
    // Takes off the top limb's leading zero bits, leaving the length in bits; it ends because a
    // trimmed top limb is non-zero.
    for (std::uint32_t x = a.back(); (x & 0x80000000u) == 0; x <<= 1) --length;
    if (length <= 64) {
        std::uint64_t x = 0;
        for (size_t i = a.size(); i-- > 0;) x = (x << 32) | a[i];
        *top = x;
        *exponent = 0;
        return;
    }
    // Exactly 64 bits remain, so high has two limbs.
    const Limbs high = shiftRight(a, length - 64);
    *top = (std::uint64_t{high[1]} << 32) | high[0];
    *exponent = length - 64;
}

}  // namespace

// Gives m x 2^shift for a shift of 0 or more: whole zero limbs, then the magnitude moved by the
// remaining bits, which can reach into a third limb. For m = 3 and shift = 33, whole and part are
// 1, low is 6, and the limbs are {0, 6}.
BigInt bigFromScaled(std::int64_t m, int shift) {
    BigInt r;
    r.negative = m < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(m < 0 ? -m : m);
    if (magnitude == 0) {
        r.negative = false;
        return r;
    }
    const int whole = shift / 32, part = shift % 32;
    r.limbs.assign(static_cast<size_t>(whole), 0);
    const std::uint64_t low = magnitude << part;
    // A 64-bit value may not be shifted by 64, so part 0 is handled apart.
    const std::uint64_t high = part == 0 ? 0 : magnitude >> (64 - part);
    r.limbs.push_back(static_cast<std::uint32_t>(low));
    r.limbs.push_back(static_cast<std::uint32_t>(low >> 32));
    r.limbs.push_back(static_cast<std::uint32_t>(high));
    trim(r.limbs);
    return r;
}

BigInt bigFromInt(std::int64_t x) {
    return bigFromScaled(x, 0);
}

int bigSign(const BigInt& a) {
    return a.limbs.empty() ? 0 : a.negative ? -1 : 1;
}

int bigCompare(const BigInt& a, const BigInt& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    const int c = compareMagnitudes(a.limbs, b.limbs);
    // Of two negative numbers, the one with the larger magnitude is the smaller.
    return a.negative ? -c : c;
}

BigInt bigAdd(const BigInt& a, const BigInt& b) {
    return signedSum(a, b, false);
}

BigInt bigSubtract(const BigInt& a, const BigInt& b) {
    return signedSum(a, b, true);
}

BigInt bigMultiply(const BigInt& a, const BigInt& b) {
    BigInt r;
    if (a.limbs.empty() || b.limbs.empty()) return r;
    r.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
    for (size_t i = 0; i < a.limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (size_t j = 0; j < b.limbs.size(); ++j) {
            // The largest product plus a full limb and a full carry is exactly 2^64 - 1, so this
            // cannot overflow.
            carry += std::uint64_t{a.limbs[i]} * b.limbs[j] + r.limbs[i + j];
            r.limbs[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        // No earlier row reached this limb, so the carry is stored rather than added.
        r.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    trim(r.limbs);
    r.negative = a.negative != b.negative;
    return r;
}

// Exact division from the lowest limb up: with the divisor made odd (the dividend loses as
// many low zero bits), each quotient limb is the remaining dividend's lowest limb times the
// divisor's inverse modulo 2^32.
BigInt bigDivideExact(const BigInt& a, const BigInt& b) {
    BigInt q;
    if (a.limbs.empty()) return q;
    const int zeros = trailingZeroBits(b.limbs);
    const Limbs divisor = shiftRight(b.limbs, zeros);
    Limbs rest = shiftRight(a.limbs, zeros);
    if (rest.size() < divisor.size()) return q;
    std::uint32_t inverse = divisor[0];  // right in its lowest 3 bits; each step doubles that
    // The correct bits go from 3 to 6, 12, 24 and 48, so four steps cover the 32 of a limb.
    for (int step = 0; step < 4; ++step) inverse *= 2 - divisor[0] * inverse;
    q.limbs.assign(rest.size() - divisor.size() + 1, 0);
    for (size_t k = 0; k < q.limbs.size(); ++k) {
        // Subtracting digit times the divisor clears rest[k], so the next limb becomes the lowest.
        // For 30 / 6, one zero bit is dropped from each, and 15 times the inverse of 3
        // (2863311531) is 5 modulo 2^32.
        const std::uint32_t digit = rest[k] * inverse;
        q.limbs[k] = digit;
        std::uint64_t carry = 0;
        std::int64_t borrow = 0;
        for (size_t j = 0; k + j < rest.size(); ++j) {
            if (j < divisor.size()) carry += std::uint64_t{digit} * divisor[j];
            const std::int64_t d =
                std::int64_t{rest[k + j]} - static_cast<std::uint32_t>(carry) - borrow;
            carry >>= 32;
            borrow = d < 0;
            rest[k + j] = static_cast<std::uint32_t>(d + (borrow << 32));
            // Past the divisor's limbs, with nothing left to carry or borrow, the higher limbs
            // stay as they are.
            if (j >= divisor.size() && carry == 0 && borrow == 0) break;
        }
    }
    trim(q.limbs);
    q.negative = !q.limbs.empty() && a.negative != b.negative;
    return q;
}

// The divisor b must be non-zero, since topBits reads its highest limb.
double bigRatio(const BigInt& a, const BigInt& b) {
    if (a.limbs.empty()) return 0;
    std::uint64_t topA, topB;
    int exponentA, exponentB;
    topBits(a.limbs, &topA, &exponentA);
    topBits(b.limbs, &topB, &exponentB);
    // Only the difference of the exponents is applied, so two numbers far beyond the range of a
    // double still give a finite ratio when the ratio itself fits.
    const double r = std::ldexp(double(topA) / double(topB), exponentA - exponentB);
    return a.negative != b.negative ? -r : r;
}

}  // namespace tarn
