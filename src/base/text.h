// Text and numbers: formatting, the white space of the C locale, and the one family of
// number readers behind every reader of a typed, logged or given number.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

namespace tarn {

// Printing into a string, the one way the programs do it: printf-style formatting (format,
// and vformat with the arguments as a va_list, which it uses up as vsnprintf does), and the
// text that a printer writes to the stream it is given (printedText; "" when no stream in
// memory can be made).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, std::va_list args) __attribute__((format(printf, 1, 0)));
std::string printedText(const std::function<void(std::FILE*)>& print);

// The white space of the C locale: blank, tab, newline, vertical tab, form feed, return.
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ---------------------------------------------------------------- numbers

// How the digits of a number are read: decimal, or by the prefix as "%i" reads them ("0x"
// followed by a hexadecimal digit hexadecimal, a leading 0 octal, else decimal).
enum class NumberBase { Decimal, ByPrefix };

// A number read.
struct NumberRead {
    bool found = false;   // digits stood there (after the sign)
    bool fits = false;    // and the number lies within the range asked for
    long long value = 0;  // the number; the nearer end of the range when it does not fit
};

// The value of c as a digit of any base up to 16; 16 when it is no such digit.
inline int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

// Takes what a number's digits and sign came to, for the range [least, most].
NumberRead numberInRange(bool negative, unsigned long long magnitude, bool tooBig, long long least,
                         long long most);

// Reads the digits of radix from c, a character already taken, on; c ends as the first
// character that is none. The magnitude saturates at the largest unsigned long long, and
// tooBig says whether it did.
template <class Source>
unsigned long long readDigits(Source& in, int& c, int radix, bool& tooBig) {
    const unsigned long long largest = ~0ull;
    unsigned long long magnitude = 0;
    tooBig = false;
    for (; digitValue(c) < radix; c = in.get()) {
        unsigned digit = (unsigned)digitValue(c);
        if (tooBig || magnitude > (largest - digit) / (unsigned)radix) {
            tooBig = true;
            magnitude = largest;
        } else {
            magnitude = magnitude * (unsigned)radix + digit;
        }
    }
    return magnitude;
}

// The one number reader, over any source of characters: in.get() takes the next one (EOF
// at the end) and in.unget(c) gives one back. Reads an optionally signed whole number, no
// white space first, all of its digits whatever its size; a "0x" with no hexadecimal digit
// after it is the number 0 followed by the x. after gets the first character after the
// number (or the character that is none), already taken.
template <class Source>
NumberRead readNumber(Source& in, int& after, long long least, long long most,
                      NumberBase base = NumberBase::Decimal) {
    int c = in.get();
    bool negative = c == '-';
    if (c == '+' || c == '-') c = in.get();
    after = c;
    if (digitValue(c) >= 10) return NumberRead();
    int radix = 10;
    if (base == NumberBase::ByPrefix && c == '0') {
        radix = 8;
        c = in.get();
        if (c == 'x' || c == 'X') {
            int next = in.get();
            if (digitValue(next) == 16) {
                in.unget(next);
                after = c;
                return numberInRange(negative, 0, false, least, most);
            }
            radix = 16;
            c = next;
        }
    }
    bool tooBig;
    unsigned long long magnitude = readDigits(in, c, radix, tooBig);
    after = c;
    return numberInRange(negative, magnitude, tooBig, least, most);
}

// readNumber over the text [p, end), moving p to the first character after the number
// (where it stood when there is none).
NumberRead scanNumber(const char*& p, const char* end, long long least, long long most,
                      NumberBase base = NumberBase::Decimal);

// Reads a decimal int the way a "%d" conversion does: leading white space, an optional
// sign, digits; the rest is ignored. Values beyond the int range saturate. Returns false
// when the text does not begin with a number.
bool readDecimal(const char* text, int& value);

// Reads a whole text as "%d" reads a number (leading white space, an optional sign, decimal
// digits) with nothing after it, a number within [least, most]; false for anything else.
bool readWholeNumber(const char* text, long long least, long long most, long long& value);

// Reads a whole text of decimal digits only (no sign, no white space) as a count no greater
// than most; false for anything else.
bool readWholeCount(const std::string& text, unsigned long long most, unsigned long long& value);

// Reads a whole text as a finite real number, as strtod reads one; false for anything else.
bool readWholeReal(const std::string& text, double& value);

}  // namespace tarn
