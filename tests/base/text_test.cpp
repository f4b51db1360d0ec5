/*
 * Tests the number readers and the printf-style text builders, the readers mostly through tables
 * of cases run in one loop. The readers differ in what they tolerate: readDecimal clamps and
 * ignores trailing text, scanNumber moves a pointer and reports found and fits separately, and the
 * readWhole functions refuse leftovers and numbers out of range. Values are compared just when a
 * read succeeds (for scanNumber, when a number is found), so the tables fix nothing about the
 * output after a refusal. The builders must return all bytes, a NUL among them.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace tarn {

// White space may come before the sign but not between sign and digits. Too large a number still
// succeeds and stops at the int limit: 4294967396 is 2^32 + 100, so cutting it to 32 bits would
// give 100 where 2147483647 is wanted.
TEST(ReadDecimal, ReadsLikeAPercentDConversion) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"5", true, 5},
        {"  \t-12x", true, -12},
        {"+7", true, 7},
        {"0013", true, 13},
        {"", false, 0},
        {"x5", false, 0},
        {"-", false, 0},
        {"- 5", false, 0},
        {"+-1", false, 0},
        {"99999999999", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},
        {"4294967396", true, 2147483647},
        {"\n8", true, 8},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(readDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// A number out of range is still found: its value becomes the nearer bound and all its digits are
// taken. With the range 0 to 9, "-1" gives found, not fits, value 0 and 2 characters used, so a
// caller can report the number and go on after it.
TEST(ScanNumber, ReadsSignDigitsAndPrefixAndStopsAfterTheLastDigit) {
    // By prefix, a leading 0 means octal and 0x means hexadecimal. "010" is then 8, and "08" ends
    // after its 0 because 8 is no octal digit. An x without a hexadecimal digit behind it is left
    // unread.
    const NumberBase dec = NumberBase::Decimal, prefix = NumberBase::ByPrefix;
    struct Case {
        const char* text;
        NumberBase base;
        long long least, most;
        bool found, fits;
        long long value;
        int used;  // characters taken
    } cases[] = {
        {"42", dec, 0, 100, true, true, 42, 2},
        {"-7 8", dec, -10, 10, true, true, -7, 2},
        {"+0012x", dec, 0, 99, true, true, 12, 5},
        {" 5", dec, 0, 9, false, false, 0, 0},  // no white space first
        {"-", dec, -9, 9, false, false, 0, 0},
        {"+-3", dec, -9, 9, false, false, 0, 0},
        {"", dec, 0, 9, false, false, 0, 0},
        {"2147483647", dec, INT_MIN, INT_MAX, true, true, INT_MAX, 10},
        {"2147483648", dec, INT_MIN, INT_MAX, true, false, INT_MAX, 10},
        {"-2147483648", dec, INT_MIN, INT_MAX, true, true, INT_MIN, 11},
        {"-2147483649", dec, INT_MIN, INT_MAX, true, false, INT_MIN, 11},
        {"-9223372036854775808", dec, LLONG_MIN, LLONG_MAX, true, true, LLONG_MIN, 20},
        {"9223372036854775808", dec, LLONG_MIN, LLONG_MAX, true, false, LLONG_MAX, 19},
        {"123456789012345678901234567890;", dec, 0, 9, true, false, 9, 30},
        {"-0", dec, 0, 9, true, true, 0, 2},
        {"-1", dec, 0, 9, true, false, 0, 2},
        {"010", dec, 0, 99, true, true, 10, 3},
        {"010", prefix, 0, 99, true, true, 8, 3},
        {"08", prefix, 0, 99, true, true, 0, 1},
        {"0x1f", prefix, 0, 99, true, true, 31, 4},
        {"-0X1Fg", prefix, -99, 99, true, true, -31, 5},
        {"0xg", prefix, 0, 99, true, true, 0, 1},  // the 0, then the x
        {"0x", prefix, 0, 99, true, true, 0, 1},
        {"0x", dec, 0, 99, true, true, 0, 1},
        {"x5", prefix, 0, 99, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        NumberRead number = scanNumber(p, c.text + std::strlen(c.text), c.least, c.most, c.base);
        EXPECT_EQ(number.found, c.found) << c.text;
        EXPECT_EQ(number.fits, c.fits) << c.text;
        if (c.found) {
            EXPECT_EQ(number.value, c.value) << c.text;
        }
        // Checked for failed reads too: when no number is found the pointer must not have moved,
        // not even past a sign.
        EXPECT_EQ(p - c.text, c.used) << c.text;
    }
}

TEST(ScanNumber, StopsAtTheEndOfTheTextNotAtItsTerminator) {
    const char text[] = "12345";
    const char* p = text;
    // The end is given as three characters in, so the 4 and 5 that follow must not be read
    // although they are digits.
    NumberRead number = scanNumber(p, text + 3, 0, 1000);
    EXPECT_TRUE(number.fits);
    EXPECT_EQ(number.value, 123);
    EXPECT_EQ(p, text + 3);
}

// White space and a plus sign may lead, but nothing may follow, not even a blank. Both bounds are
// inside the range: 1152921504606846976 is exactly 1LL << 60 and is taken.
TEST(ReadWholeNumber, TakesAPercentDNumberThatFillsTheTextWithinTheRange) {
    struct Case {
        const char* text;
        long long least, most;
        bool ok;
        long long value;
    } cases[] = {
        {"5", 1, 13, true, 5},
        {" \t+13", 1, 13, true, 13},
        {"-4", -5, 5, true, -4},
        {"14", 1, 13, false, 0},
        {"0", 1, 13, false, 0},
        {"5 ", 1, 13, false, 0},
        {"5x", 1, 13, false, 0},
        {"", 1, 13, false, 0},
        {" ", 1, 13, false, 0},
        {"-", -5, 5, false, 0},
        {"1152921504606846976", 1, 1LL << 60, true, 1LL << 60},
        {"99999999999999999999", 1, 1LL << 60, false, 0},
    };
    for (const Case& c : cases) {
        long long value = 0;
        EXPECT_EQ(readWholeNumber(c.text, c.least, c.most, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Stricter than readWholeNumber: no sign and no blank on either side, so even "-0" is refused.
// 18446744073709551616 is one more than ULLONG_MAX and must fail instead of wrapping round to 0.
TEST(ReadWholeCount, TakesOnlyAWholeTextOfDigitsWithinTheLimit) {
    struct Case {
        const char* text;
        unsigned long long most;
        bool ok;
        unsigned long long value;
    } cases[] = {
        {"0", 10, true, 0},
        {"10", 10, true, 10},
        {"11", 10, false, 0},
        {"007", 10, true, 7},
        {"18446744073709551615", ULLONG_MAX, true, ULLONG_MAX},
        {"18446744073709551616", ULLONG_MAX, false, 0},
        {"", 10, false, 0},
        {"+5", 10, false, 0},
        {"-0", 10, false, 0},
        {" 5", 10, false, 0},
        {"5 ", 10, false, 0},
        {"5x", 10, false, 0},
    };
    for (const Case& c : cases) {
        unsigned long long value = 0;
        EXPECT_EQ(readWholeCount(c.text, c.most, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// "inf" and "nan" are refused although strtod would read them, and so is 1e999, which is beyond
// the range of a double.
TEST(ReadWholeReal, TakesOnlyAWholeFiniteNumber) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0.05", true, 0.05}, {"-10", true, -10}, {"1e2", true, 100}, {"", false, 0},
        {"1.5x", false, 0},   {"inf", false, 0},  {"nan", false, 0},  {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(readWholeReal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Texts shorter than, as long as and longer than the formatter's buffer come out whole, a NUL
// byte included.
TEST(Format, PrintsTextsOfEveryLengthWhole) {
    // The "|-7" adds three characters, so the lengths 250 to 255 give results of 253 to 258,
    // stepping across 256 one at a time.
    for (size_t n : {0u, 1u, 250u, 251u, 252u, 253u, 254u, 255u, 300u, 100000u}) {
        std::string filler(n, 'x');
        EXPECT_EQ(format("%s|%d", filler.c_str(), -7), filler + "|-7") << n;
    }
    // The expected string needs its length of 3, since building it from the literal alone would
    // stop at the NUL.
    EXPECT_EQ(format("a%cb", 0), std::string("a\0b", 3));
}

// Every byte a printer writes to its stream, NUL bytes and long runs included.
TEST(PrintedText, HoldsEveryByteThePrinterWrites) {
    std::string expected = std::string("a\0b", 3) + std::string(70000, 'y') + "-12\n";
    std::string printed = printedText([](std::FILE* out) {
        std::fwrite("a\0b", 1, 3, out);
        for (int i = 0; i < 70000; i++) std::fputc('y', out);
        std::fprintf(out, "%d\n", -12);
    });
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(printedText([](std::FILE*) {}), "");
}

}  // namespace tarn
