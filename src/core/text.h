// Text and numbers: formatting, the white space of the C locale, and the one "%d"-style
// number reader behind every reader of a typed or logged number.
#pragma once

#include <string>

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The white space of the C locale: blank, tab, newline, vertical tab, form feed, return.
inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal int the way a "%d" conversion does: leading white space, an optional
// sign, digits; the rest is ignored. Values beyond the int range saturate. Returns false
// when the text does not begin with a number.
bool readDecimal(const char* text, int& value);
