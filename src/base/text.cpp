/*
 * Turns values into text and text into numbers. The printing half runs vsnprintf or a stream in
 * memory and copies the result into a string. The signed whole-number readers go through
 * scanNumber, which feeds the header's readNumber from a TextSource and gets the range applied by
 * numberInRange. readWholeCount calls readDigits directly, and readWholeReal leaves the parsing to
 * strtod.
 */
#include "base/text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarn {

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

// Most texts fit the buffer and are printed once; a longer one is printed again at its length.
std::string vformat(const char* fmt, std::va_list args) {
    char buffer[256];
    std::va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    std::string text;
    if (length >= 0 && (size_t)length < sizeof buffer) {
        text.assign(buffer, (size_t)length);
    } else if (length > 0) {
        text.resize((size_t)length);
        // The extra 1 is for the closing NUL, which lands on the string's own terminator.
        std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    }
    va_end(again);
    return text;
}

std::string printedText(const std::function<void(std::FILE*)>& print) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return "";
    print(stream);
    // Closing flushes the stream and brings buffer and size up to date, so both are read only
    // afterwards.
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

NumberRead numberInRange(bool negative, unsigned long long magnitude, bool tooBig, long long least,
                         long long most) {
    NumberRead number;
    number.found = true;
    // A negative number reaches one further: 9223372036854775808 fits only with a minus.
    unsigned long long largest = (unsigned long long)LLONG_MAX + (negative ? 1 : 0);
    if (tooBig || magnitude > largest) {
        number.value = negative ? least : most;
        return number;
    }
    // Negating magnitude - 1 first reaches LLONG_MIN without overflowing.
    long long v =
        !negative || magnitude == 0 ? (long long)magnitude : -(long long)(magnitude - 1) - 1;
    number.fits = v >= least && v <= most;
    number.value = v < least ? least : v > most ? most : v;
    return number;
}

namespace {
// A text as a source of characters for readNumber.
struct TextSource {
    const char* p;
    const char* end;
    // The cast keeps a byte 0xFF apart from EOF.
    int get() { return p < end ? (unsigned char)*p++ : EOF; }
    void unget(int c) {
        if (c != EOF) p--;
    }
};
}  // namespace

NumberRead scanNumber(const char*& p, const char* end, long long least, long long most,
                      NumberBase base) {
    TextSource in{p, end};
    int after;
    NumberRead number = readNumber(in, after, least, most, base);
    // For "12,5" p ends on the comma; at the end of the text nothing was taken, so no step back.
    if (number.found) p = after == EOF ? in.p : in.p - 1;  // after was taken
    return number;
}

bool readDecimal(const char* text, int& value) {
    while (isSpace(*text)) text++;
    NumberRead number = scanNumber(text, text + std::strlen(text), INT_MIN, INT_MAX);
    value = (int)number.value;
    return number.found;
}

bool readWholeNumber(const char* text, long long least, long long most, long long& value) {
    while (isSpace(*text)) text++;
    const char* end = text + std::strlen(text);
    // scanNumber moves text itself, so "12x" leaves it short of end and fails below.
    NumberRead number = scanNumber(text, end, least, most);
    value = number.value;
    return number.found && number.fits && text == end;
}

bool readWholeCount(const std::string& text, unsigned long long most, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    TextSource in{text.data(), text.data() + text.size()};
    int c = in.get();
    bool tooBig;
    value = readDigits(in, c, 10, tooBig);
    return !tooBig && value <= most;
}

bool readWholeReal(const std::string& text, double& value) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // "inf" and "nan" parse without an error, hence isfinite.
    return !text.empty() && end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

}  // namespace tarn
