#include "gamelog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "clock.h"
#include "text.h"
#include "writes.h"

// ---------------------------------------------------------------- the format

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

// Appends value in decimal, right-aligned in at least width characters: printf's "%*ld".
static void appendNumber(std::string& out, long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    for (int pad = width - n; pad > 0; pad--) out += ' ';
    while (n > 0) out += digits[--n];
}

// ---------------------------------------------------------------- reading

void startReading(LogReader& reader, std::FILE* file, long long offset, long firstLine,
                  long long limit) {
    reader.fd = -1;
    reader.file = file;
    reader.limit = limit;
    reader.filePosition = offset;
    reader.lineNumber = firstLine - 1;
    reader.failed = false;
    reader.endsMidLine = false;
    reader.begin = reader.end = 0;
}

// Reads up to want bytes into the buffer; the count, 0 at the end, -1 on an error.
static long long readBlock(LogReader& reader, long long want) {
    if (reader.file != nullptr) {
        if (fseeko(reader.file, (off_t)reader.filePosition, SEEK_SET) != 0) return -1;
        size_t got = std::fread(reader.buffer, 1, (size_t)want, reader.file);
        return got > 0 ? (long long)got : std::ferror(reader.file) ? -1 : 0;
    }
    ssize_t got;
    do {
        got = read(reader.fd, reader.buffer, (size_t)want);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Reads the next block; false at the end or on an error.
static bool refill(LogReader& reader) {
    long long want = (long long)sizeof reader.buffer;
    if (reader.limit >= 0) want = std::min(want, reader.limit - reader.filePosition);
    if (want <= 0) return false;
    long long got = readBlock(reader, want);
    if (got <= 0) {
        reader.failed = got < 0;
        return false;
    }
    reader.begin = 0;
    reader.end = (size_t)got;
    reader.filePosition += got;
    reader.endsMidLine = reader.buffer[got - 1] != '\n';
    return true;
}

// Adds the next piece of a line that crosses blocks to the spill, within MaxLogLine.
static void spillPiece(RawLine& line, const char* start, size_t length) {
    size_t room = (size_t)MaxLogLine - line.spill.size();
    if (length > room) line.tooLong = true;
    line.spill.append(start, std::min(length, room));
}

int readRawLine(LogReader& reader, RawLine& line) {
    line.tooLong = false;
    line.offset = reader.filePosition - (long long)(reader.end - reader.begin);
    bool any = false, spilled = false;
    for (;;) {
        if (reader.begin == reader.end && !refill(reader)) {
            if (reader.failed) return -1;
            if (!any) return 0;
            break;
        }
        const char* start = reader.buffer + reader.begin;
        size_t available = reader.end - reader.begin;
        const char* newline = (const char*)std::memchr(start, '\n', available);
        size_t length = newline != nullptr ? (size_t)(newline - start) : available;
        reader.begin += length + (newline != nullptr ? 1 : 0);
        if (newline != nullptr && !spilled) {  // the whole line stands in the buffer
            line.text = start;
            line.tooLong = length > (size_t)MaxLogLine;
            line.length = std::min(length, (size_t)MaxLogLine);
            line.number = ++reader.lineNumber;
            return 1;
        }
        if (!spilled) line.spill.clear();
        spilled = any = true;
        spillPiece(line, start, length);
        if (newline != nullptr) break;
    }
    line.text = line.spill.data();
    line.length = line.spill.size();
    line.number = ++reader.lineNumber;
    return 1;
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

// A number of "%2d" from 0 to 99 (a blank, then a digit; or two digits).
static bool readCard(const char* p, int& card) {
    bool blank = p[0] == ' ';
    if ((!blank && (p[0] < '0' || p[0] > '9')) || p[1] < '0' || p[1] > '9') return false;
    card = (blank ? 0 : 10 * (p[0] - '0')) + (p[1] - '0');
    return true;
}

// The MOVES line that tarn writes, "MOVES %2d %2d" with cards below 100, taken apart at once
// as the general rule would; false for any other line.
static bool takeUsualMove(const RawLine& raw, LogFields& fields) {
    const char* text = raw.text;
    int a, b;
    if (raw.length != 11 || std::memcmp(text, "MOVES ", 6) != 0 || text[8] != ' ' ||
        !readCard(text + 6, a) || !readCard(text + 9, b))
        return false;
    fields.key = LogKey::Moves;
    fields.first = a;
    fields.second = b;
    fields.value = text[6] == ' ' ? text + 7 : text + 6;
    fields.valueLength = (size_t)(text + 11 - fields.value);
    return true;
}

LogFields parseLogFields(const RawLine& raw) {
    LogFields fields;
    if (raw.tooLong) {
        fields.damage = "line too long for a line of the log";
        return fields;
    }
    if (takeUsualMove(raw, fields)) return fields;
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
    } else if ((fields.key == LogKey::StratA || fields.key == LogKey::StratB) &&
               fields.valueLength == 0) {
        fields.damage = "player line without a name";
    }
    if (fields.damage != nullptr) fields.key = LogKey::None;
    return fields;
}

// ---------------------------------------------------------------- the run's log

// Closes a descriptor that is not to be the log, and says why.
static LogOpen refuse(GameLog& log, LogOpen why) {
    close(log.fd);
    log.fd = -1;
    return why;
}

LogOpen openLog(GameLog& log, const char* fileName) {
    log.writeFailed = false;
    log.blockStarted = false;
    log.endsMidLine = false;
    log.device = false;
    log.locking = log.locked = false;
    log.pending.clear();
    // Without waiting: a FIFO's reader, a line's carrier. The flag is cleared again below.
    log.fd = open(fileName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (log.fd < 0) return LogOpen::CannotOpen;
    struct stat info;
    if (fstat(log.fd, &info) != 0) return refuse(log, LogOpen::CannotExamine);
    if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return refuse(log, LogOpen::CannotOpen);
    log.device = S_ISCHR(info.st_mode);
    log.locking = !log.device;
    int flags = fcntl(log.fd, F_GETFL);
    if (flags == -1 || fcntl(log.fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return refuse(log, LogOpen::CannotSetUp);
    return LogOpen::Opened;
}

namespace {
// The seed scan's progress: the last good seed, whether a bad SEED line stopped it, and the
// first MaxLogLine characters of a line that the block read so far has not finished.
struct SeedScan {
    std::uint32_t& seed;
    bool bad = false;
    bool inLine = false;
    size_t headLength = 0;
    char head[MaxLogLine];
};
}  // namespace

// Takes one line's first MaxLogLine characters as tarn's seed rule reads them.
static void scanLine(SeedScan& scan, const char* text, size_t length) {
    std::int32_t value = 0;
    SeedLine kind = readSeedLine(text, std::min(length, (size_t)MaxLogLine), value);
    if (kind == SeedLine::Good) scan.seed = (std::uint32_t)value;
    scan.bad = kind == SeedLine::Bad;
}

// Adds the start of block to the line left unfinished by the blocks before; returns the
// length used, the whole block when the line goes on past it.
static size_t finishLine(SeedScan& scan, const char* block, size_t size) {
    const char* newline = (const char*)std::memchr(block, '\n', size);
    size_t length = newline != nullptr ? (size_t)(newline - block) : size;
    size_t take = std::min(length, (size_t)MaxLogLine - scan.headLength);
    std::memcpy(scan.head + scan.headLength, block, take);
    scan.headLength += take;
    if (newline == nullptr) return size;
    scan.inLine = false;
    scanLine(scan, scan.head, scan.headLength);
    return length + 1;
}

// Scans one block for SEED lines. A line the seed rule does not pass over as NotSeed holds
// a 'D' (that of its key) in its first MaxLogLine characters, and 'D' stands in no MOVES or
// FINAL_SCORE line, so only the lines holding a 'D' are read; each once.
static void scanBlock(SeedScan& scan, const char* block, size_t size) {
    size_t at = scan.inLine ? finishLine(scan, block, size) : 0;
    if (at == size || scan.bad) return;
    const char* lastNewline = (const char*)memrchr(block + at, '\n', size - at);
    size_t complete = lastNewline != nullptr ? (size_t)(lastNewline - block) + 1 : at;
    while (!scan.bad && at < complete) {
        const char* d = (const char*)std::memchr(block + at, 'D', complete - at);
        if (d == nullptr) break;
        const char* start = (const char*)memrchr(block + at, '\n', (size_t)(d - block) - at);
        start = start != nullptr ? start + 1 : block + at;
        const char* end = (const char*)std::memchr(d, '\n', (size_t)(block + complete - d));
        scanLine(scan, start, (size_t)(end - start));
        at = (size_t)(end - block) + 1;
    }
    if (scan.bad || complete == size) return;
    scan.inLine = true;  // the last line goes on in the next block, or ends the file
    scan.headLength = std::min(size - complete, (size_t)MaxLogLine);
    std::memcpy(scan.head, block + complete, scan.headLength);
}

void lockLog(GameLog& log) {
    if (!log.locking || log.locked || log.fd < 0) return;
    if (log.heldLong) {
        timespec pause = {0, 200000};  // long enough for a waiting run to wake and take it
        nanosleep(&pause, nullptr);
        log.heldLong = false;
    }
    int result;
    do {
        result = flock(log.fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    log.locked = result == 0;
    log.locking = log.locked;  // ENOLCK, EOPNOTSUPP, EINVAL...: no locks here
    if (log.locked) log.lockedAt = monotonicSeconds();
}

// Lets the next run on the log have its turn.
static void unlockLog(GameLog& log) {
    if (!log.locked) return;
    flock(log.fd, LOCK_UN);
    log.locked = false;
}

bool readLogSeed(GameLog& log, std::uint32_t& seed) {
    if (log.fd < 0 || log.device) return true;
    lockLog(log);                         // no other run's write is read half-done
    LogReader* reader = new LogReader();  // its block is too large for the stack of a test
    reader->fd = log.fd;
    SeedScan scan{seed, false, false, 0, {}};
    while (!scan.bad && refill(*reader)) scanBlock(scan, reader->buffer, reader->end);
    // The last line lacks its newline; a read error drops a line it cut short.
    if (!scan.bad && scan.inLine && !reader->failed) scanLine(scan, scan.head, scan.headLength);
    bool ok = !scan.bad;
    log.endsMidLine = reader->endsMidLine;
    delete reader;
    return ok;
}

void writeLogLine(GameLog& log, const char* key, const char* value) {
    if (log.fd < 0) return;
    size_t length = std::strlen(value);
    log.pending += key;
    log.pending += ' ';
    log.pending.append(value, length);
    if (length == 0 || value[length - 1] != '\n') log.pending += '\n';
}

// Takes the done bytes of a write that failed part-way off the file's end, while they are
// still its last bytes (as they are under the lock), so that the file ends where it ended
// before the write: on a whole line. False when they could not be taken back.
static bool takeBack(int fd, size_t done) {
    off_t end = lseek(fd, 0, SEEK_CUR);  // appending leaves the offset after the last byte written
    struct stat info;
    if (end < (off_t)done || fstat(fd, &info) != 0 || info.st_size != end) return false;
    return ftruncate(fd, end - (off_t)done) == 0;
}

bool flushLog(GameLog& log) {
    bool written = log.pending.empty();
    int error = 0;
    if (!written && log.fd >= 0) {
        lockLog(log);
        size_t done = 0;
        error = writeAll(log.fd, log.pending.data(), log.pending.size(), &done);
        written = error == 0;
        if (!written) {
            log.writeFailed = true;
            if (done > 0 && !log.device) takeBack(log.fd, done);
        }
    }
    bool keepLock = false;
    if (!log.pending.empty() && log.fd >= 0) {
        double now = monotonicSeconds();
        bool closelyFollowed = now - log.lastWrite < LogWriteGap;
        log.heldLong = log.locked && now - log.lockedAt >= LogLockHold;
        keepLock = written && closelyFollowed && !log.heldLong;
        log.lastWrite = now;
    }
    if (!keepLock) unlockLog(log);
    log.pending.clear();
    if (error != 0) errno = error;  // the write's, not that of what followed it
    return written;
}

// Adds a line of two numbers, each right-aligned in width characters: "MOVES %2d %2d" and
// "FINAL_SCORE %3d %3d".
static void addPairLine(std::string& pending, LogKey key, int a, int b, int width) {
    pending += logKeyText(key);
    pending += ' ';
    appendNumber(pending, a, width);
    pending += ' ';
    appendNumber(pending, b, width);
    pending += '\n';
}

void GameLog::moveMade(int cardA, int cardB) {
    if (fd >= 0) addPairLine(pending, LogKey::Moves, cardA, cardB, 2);
}

void GameLog::gameEnds(int scoreA, int scoreB) {
    if (fd < 0) return;
    addPairLine(pending, LogKey::FinalScore, scoreA, scoreB, 3);
    flushLog(*this);
}

// Adds a calendar-time line and a tick-count line, as at the start and end of a match.
static void addTimeLines(GameLog& log, LogKey timeKey, LogKey clockKey, std::time_t now,
                         std::uint32_t tickCount) {
    const char* text = std::ctime(&now);
    writeLogLine(log, logKeyText(timeKey), text != nullptr ? text : "?\n");
    writeLogLine(log, logKeyText(clockKey),
                 format("%ld %10.3f\n", (long)tickCount, tickCount * 0.01).c_str());
}

// True when the file's last byte, now, is no newline. The read-back may have ended inside a
// game that another run on the same log was still writing; by now that write is whole.
static bool endsMidLineNow(int fd) {
    struct stat info;
    char last = '\n';
    if (fstat(fd, &info) != 0 || info.st_size == 0) return false;
    return pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

void writeStartLines(GameLog& log, std::time_t now, std::uint32_t tickCount, const char* nameA,
                     const char* nameB) {
    if (log.fd < 0) return;
    if (log.endsMidLine && endsMidLineNow(log.fd)) log.pending += '\n';
    addTimeLines(log, LogKey::StartTime, LogKey::StartClock, now, tickCount);
    writeLogLine(log, logKeyText(LogKey::StratA), nameA);
    writeLogLine(log, logKeyText(LogKey::StratB), nameB);
    log.blockStarted = flushLog(log);
}

void writeEndLines(GameLog& log, std::time_t now, std::uint32_t tickCount, std::uint32_t seed) {
    if (log.fd < 0) return;
    if (log.writeFailed && !log.blockStarted) {
        log.pending.clear();
        return;
    }
    addTimeLines(log, LogKey::EndTime, LogKey::EndClock, now, tickCount);
    std::string value;
    appendNumber(value, (long)(std::int32_t)seed, 0);
    writeLogLine(log, logKeyText(LogKey::Seed), value.c_str());
    flushLog(log);
}

bool closeLog(GameLog& log) {
    if (log.fd < 0) return true;
    flushLog(log);
    bool ok = !log.writeFailed;
    if (close(log.fd) != 0) ok = false;
    log.fd = -1;
    return ok;
}
