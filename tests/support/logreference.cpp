#include "logreference.h"

#include <climits>
#include <cstring>

#include "base/text.h"

namespace tarn {

// Reads exactly two decimal ints separated by white space, filling the value.
static bool readTwoNumbers(const std::string& value, int& first, int& second) {
    const char* p = value.data();
    const char* end = p + value.size();
    NumberRead a = scanNumber(p, end, INT_MIN, INT_MAX);
    if (!a.fits || p == end || !isSpace(*p)) return false;
    while (p < end && isSpace(*p)) p++;
    NumberRead b = scanNumber(p, end, INT_MIN, INT_MAX);
    first = (int)a.value;
    second = (int)b.value;
    return b.fits && p == end;
}

// Checks the value of a keyed line other than SEED; null when it is fine, else why the
// line is skipped.
static const char* checkValue(LogLine& line) {
    switch (line.key) {
        case LogKey::Moves:
            return readTwoNumbers(line.value, line.first, line.second)
                       ? nullptr
                       : "MOVES value is not two numbers";
        case LogKey::FinalScore:
            return readTwoNumbers(line.value, line.first, line.second)
                       ? nullptr
                       : "FINAL_SCORE value is not two numbers";
        case LogKey::StratA:
        case LogKey::StratB:
            return line.value.empty() ? "player line without a name" : nullptr;
        default:
            return nullptr;
    }
}

// The value after the key at p, with its surrounding white space removed.
static std::string trimmedValue(const char* p, const char* end) {
    while (p < end && isSpace(*p)) p++;
    while (end > p && isSpace(end[-1])) end--;
    return std::string(p, (size_t)(end - p));
}

// The key whose text is the word p..end, None for none (SEED's lines are told apart first).
static LogKey keyOfWord(const char* p, const char* end) {
    for (int k = (int)LogKey::StartTime; k < (int)LogKey::Seed; k++) {
        const char* text = logKeyText((LogKey)k);
        if ((size_t)(end - p) == std::strlen(text) && std::memcmp(p, text, end - p) == 0)
            return (LogKey)k;
    }
    return LogKey::None;
}

LogLine parseLogLine(const RawLine& raw) {
    LogLine line;
    if (raw.tooLong) {
        line.damage = "line too long for a line of the log";
        return line;
    }
    const char* text = raw.text;
    const char* end = text + raw.length;
    std::int32_t seed = 0;
    switch (readSeedLine(text, raw.length, seed)) {
        case SeedLine::Good:
            line.key = LogKey::Seed;
            line.first = seed;
            break;
        case SeedLine::Bad:
            line.damage = "SEED value is not a number";
            return line;
        case SeedLine::NotSeed:
            break;
    }
    const char* p = text;
    while (p < end && isSpace(*p)) p++;
    if (line.key == LogKey::Seed) {  // its text, as tarn's, ends at a NUL byte
        const char* nul = (const char*)std::memchr(p, '\0', (size_t)(end - p));
        line.value = trimmedValue(p + 4, nul != nullptr ? nul : end);
        return line;
    }
    const char* keyEnd = p;
    while (keyEnd < end && !isSpace(*keyEnd)) keyEnd++;
    line.key = keyOfWord(p, keyEnd);
    if (line.key == LogKey::None) {
        line.damage = "not a keyed line of the log";
        return line;
    }
    line.value = trimmedValue(keyEnd, end);
    line.damage = checkValue(line);
    if (line.damage != nullptr) line.key = LogKey::None;
    return line;
}

// Reads one line of at most MaxLogLine characters into line (terminated, newline dropped);
// the rest of a longer line is read and dropped. Returns false when nothing could be read.
static bool readLogLine(std::FILE* file, char (&line)[MaxLogLine + 1]) {
    int length = 0, c;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (length < MaxLogLine) line[length++] = (char)c;
    }
    line[length] = '\0';
    return any;
}

int readLogValue(std::FILE* file, const char* key, char* buffer, int capacity) {
    if (file == nullptr) return -1;
    while (isSpace(*key)) key++;
    size_t keyLength = std::strlen(key);
    char line[MaxLogLine + 1];
    for (;;) {
        if (!readLogLine(file, line)) {
            std::clearerr(file);
            return -1;
        }
        const char* p = line;
        while (isSpace(*p)) p++;
        if (std::strncmp(p, key, keyLength) != 0) continue;
        p += keyLength;
        if (*p != '\0' && !isSpace(*p)) continue;
        while (isSpace(*p)) p++;
        size_t valueLength = std::strlen(p);
        if ((long)valueLength + 1 > capacity) return -2;
        std::memcpy(buffer, p, valueLength + 1);
        return (int)valueLength;
    }
}

}  // namespace tarn
