/*
 * Formats printf-style text by measuring it before writing it, and reads a leading decimal int by
 * hand, clamping it to the int range.
 */
#include "text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

std::string format(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

bool readDecimal(const char* text, int& value) {
    const char* p = text;
    while (isSpace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long magnitude = 0;  // saturates just beyond the int range
    for (; *p >= '0' && *p <= '9'; p++) {
        // Once past 2^31 further digits are skipped, so magnitude cannot overflow however long the
        // number.
        if (magnitude <= (long long)INT_MAX + 1) magnitude = magnitude * 10 + (*p - '0');
    }
    long long v = negative ? -magnitude : magnitude;
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
    return true;
}
