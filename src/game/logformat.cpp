#include "game/logformat.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/text.h"
#include "game/forfeit.h"

namespace tarn {

namespace {
struct KeyName {
    LogKey key;
    const char* text;
};
const KeyName keyNames[] = {
    {LogKey::StartTime, "START_TIME"},
    {LogKey::StartClock, "START_CLOCK"},
    {LogKey::StratA, "STRATA"},
    {LogKey::StratB, "STRATB"},
    {LogKey::Moves, "MOVES"},
    {LogKey::Forfeit, "FORFEIT"},
    {LogKey::FinalScore, "FINAL_SCORE"},
    {LogKey::EndTime, "END_TIME"},
    {LogKey::EndClock, "END_CLOCK"},
    {LogKey::Seed, "SEED"},
};
}  // namespace

const char* logKeyText(LogKey key) {
    for (const KeyName& k : keyNames)
        if (k.key == key) return k.text;
    return "?";
}

SeedLine readSeedLine(const char* text, size_t length, std::int32_t& seed) {
    const char* nul = (const char*)std::memchr(text, '\0', length);
    const char* end = nul != nullptr ? nul : text + length;
    const char* p = text;
    while (p < end && isSpace(*p)) p++;
    if (end - p < 4 || std::memcmp(p, "SEED", 4) != 0) return SeedLine::NotSeed;
    p += 4;
    if (p < end && !isSpace(*p)) return SeedLine::NotSeed;
    while (p < end && isSpace(*p)) p++;
    if (end - p + 1 > SeedCapacity) return SeedLine::Bad;
    char value[SeedCapacity];
    std::memcpy(value, p, (size_t)(end - p));
    value[end - p] = '\0';
    int number;
    if (!readDecimal(value, number)) return SeedLine::Bad;
    seed = number;
    return SeedLine::Good;
}

// Reads an optionally signed decimal int at p, moving p past it; false when there is none
// or it does not fit.
static bool readInt(const char*& p, const char* end, int& value) {
    NumberRead number = scanNumber(p, end, INT32_MIN, INT32_MAX);
    value = (int)number.value;
    return number.found && number.fits;
}

// Reads exactly two decimal ints separated by white space, filling p..end.
static bool readTwoNumbers(const char* p, const char* end, int& first, int& second) {
    if (!readInt(p, end, first) || p == end || !isSpace(*p)) return false;
    while (p < end && isSpace(*p)) p++;
    return readInt(p, end, second) && p == end;
}

// The key of a line's first word (None for SEED, whose lines are told apart first).
static LogKey keyOfWord(const char* word, size_t length) {
    auto is = [&](const char* text) { return std::memcmp(word, text, length) == 0; };
    switch (length) {
        case 5:
            return is("MOVES") ? LogKey::Moves : LogKey::None;
        case 6:
            return is("STRATA") ? LogKey::StratA : is("STRATB") ? LogKey::StratB : LogKey::None;
        case 7:
            return is("FORFEIT") ? LogKey::Forfeit : LogKey::None;
        case 8:
            return is("END_TIME") ? LogKey::EndTime : LogKey::None;
        case 9:
            return is("END_CLOCK") ? LogKey::EndClock : LogKey::None;
        case 10:
            return is("START_TIME") ? LogKey::StartTime : LogKey::None;
        case 11:
            return is("FINAL_SCORE")   ? LogKey::FinalScore
                   : is("START_CLOCK") ? LogKey::StartClock
                                       : LogKey::None;
        default:
            return LogKey::None;
    }
}

// Points the fields' value at p..end less its surrounding white space.
static void setValue(LogFields& fields, const char* p, const char* end) {
    while (p < end && isSpace(*p)) p++;
    while (end > p && isSpace(end[-1])) end--;
    fields.value = p;
    fields.valueLength = (size_t)(end - p);
}

// A SEED line of tarn's rule (at p, after the leading white space); false when the line is
// none, so that it is classified by its first word.
static bool takeSeedLine(const RawLine& raw, const char* p, LogFields& fields) {
    std::int32_t seed = 0;
    SeedLine kind = readSeedLine(raw.text, raw.length, seed);
    if (kind == SeedLine::NotSeed) return false;
    if (kind == SeedLine::Bad) {
        fields.damage = "SEED value is not a number";
        return true;
    }
    const char* end = raw.text + raw.length;
    const char* nul = (const char*)std::memchr(p, '\0', (size_t)(end - p));
    fields.key = LogKey::Seed;
    fields.first = seed;
    setValue(fields, p + 4, nul != nullptr ? nul : end);
    return true;
}

// A FORFEIT value: the side, A or B, white space and a forfeit's kind, filling p..end.
static bool readForfeit(const char* p, const char* end, int& side, int& kind) {
    if (end - p < 3 || (*p != 'A' && *p != 'B') || !isSpace(p[1])) return false;
    side = *p == 'A' ? 0 : 1;
    p += 1;
    while (p < end && isSpace(*p)) p++;
    Forfeit forfeit;
    if (!readForfeitName(std::string(p, (size_t)(end - p)), forfeit)) return false;
    kind = (int)forfeit;
    return true;
}

// A number not below 0 as tarn writes it right-aligned in width characters: blanks, then
// digits to the last character. Inlined where it is used, in the loop over every line, as the
// dev build would not.
template <int width>
static inline __attribute__((always_inline)) bool readAligned(const char* p, int& value,
                                                              int& blanks) {
    value = blanks = 0;
    for (int k = 0; k < width; k++) {
        char c = p[k];
        if (c >= '0' && c <= '9')
            value = 10 * value + (c - '0');
        else if (c == ' ' && blanks == k && k < width - 1)
            blanks++;
        else
            return false;
    }
    return true;
}

// A line of the key (word, a blank included) and two numbers as tarn writes MOVES ("MOVES
// %2d %2d") and FINAL_SCORE ("FINAL_SCORE %3d %3d"), numbers within their width and not
// below 0, taken apart at once as the general rule would; false for any other line.
template <size_t head, int width>
static inline __attribute__((always_inline)) bool takeUsualPair(const RawLine& raw, LogKey key,
                                                                const char* word,
                                                                LogFields& fields) {
    const char* text = raw.text;
    const size_t length = head + 2 * width + 1;
    int a, b, blanks, ignored;
    if (raw.length != length || std::memcmp(text, word, head) != 0 || text[head + width] != ' ' ||
        !readAligned<width>(text + head, a, blanks) ||
        !readAligned<width>(text + head + width + 1, b, ignored))
        return false;
    fields.key = key;
    fields.first = a;
    fields.second = b;
    fields.value = text + head + blanks;
    fields.valueLength = length - head - (size_t)blanks;
    return true;
}

LogFields parseLogFields(const RawLine& raw) {
    LogFields fields;
    if (raw.tooLong) {
        fields.damage = "line too long for a line of the log";
        return fields;
    }
    if (takeUsualPair<6, 2>(raw, LogKey::Moves, "MOVES ", fields) ||
        takeUsualPair<12, 3>(raw, LogKey::FinalScore, "FINAL_SCORE ", fields))
        return fields;
    const char* p = raw.text;
    const char* end = p + raw.length;
    while (p < end && isSpace(*p)) p++;
    if (end - p >= 4 && std::memcmp(p, "SEED", 4) == 0 && takeSeedLine(raw, p, fields))
        return fields;
    const char* keyEnd = p;
    while (keyEnd < end && !isSpace(*keyEnd)) keyEnd++;
    fields.key = keyOfWord(p, (size_t)(keyEnd - p));
    if (fields.key == LogKey::None) {
        fields.damage = "not a keyed line of the log";
        return fields;
    }
    setValue(fields, keyEnd, end);
    const char* value = fields.value;
    const char* valueEnd = value + fields.valueLength;
    if (fields.key == LogKey::Moves || fields.key == LogKey::FinalScore) {
        if (!readTwoNumbers(value, valueEnd, fields.first, fields.second))
            fields.damage = fields.key == LogKey::Moves ? "MOVES value is not two numbers"
                                                        : "FINAL_SCORE value is not two numbers";
    } else if (fields.key == LogKey::Forfeit) {
        if (!readForfeit(value, valueEnd, fields.first, fields.second))
            fields.damage = "FORFEIT value is not a side and a kind";
    } else if ((fields.key == LogKey::StratA || fields.key == LogKey::StratB) &&
               fields.valueLength == 0) {
        fields.damage = "player line without a name";
    }
    if (fields.damage != nullptr) fields.key = LogKey::None;
    return fields;
}

// ---------------------------------------------------------------- the run's log

}  // namespace tarn
