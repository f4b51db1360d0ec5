#include "game/logwriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/clock.h"
#include "base/text.h"
#include "base/writes.h"
#include "game/logreader.h"

namespace tarn {

// Writes value in decimal, right-aligned in at least width characters (printf's "%*ld"), at
// out (room for 24); returns its length.
static size_t formatNumber(char* out, long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    size_t length = 0;
    for (int pad = width - n; pad > 0; pad--) out[length++] = ' ';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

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
    while (!scan.bad && readLogBlock(*reader)) scanBlock(scan, reader->buffer, reader->end);
    // The last line lacks its newline; a read error drops a line it cut short.
    if (!scan.bad && scan.inLine && !reader->failed) scanLine(scan, scan.head, scan.headLength);
    bool ok = !scan.bad;
    log.endsMidLine = reader->endsMidLine;
    delete reader;
    return ok;
}

// True while lines are taken: the log is open, or gathers its lines for its owner.
static bool takesLines(const GameLog& log) {
    return log.fd >= 0 || log.holdLines;
}

namespace {
// A few lines put together on the stack and added to the pending ones in one append (a
// game's start and end lines come at every game of a league's unit).
struct Lines {
    explicit Lines(std::string& pending) : pending(pending) {}
    // The key, a blank, the value, and a newline unless the value already ends in one.
    void add(const char* key, const char* value, size_t length) {
        size_t keyLength = std::strlen(key);
        bool newline = length == 0 || value[length - 1] != '\n';
        if (size + keyLength + length + 2 > sizeof text) {
            flush();
            pending.append(key, keyLength).append(1, ' ').append(value, length);
            if (newline) pending += '\n';
            return;
        }
        std::memcpy(text + size, key, keyLength);
        text[size + keyLength] = ' ';
        std::memcpy(text + size + keyLength + 1, value, length);
        size += keyLength + 1 + length;
        if (newline) text[size++] = '\n';
    }
    void add(const char* key, const char* value) { add(key, value, std::strlen(value)); }
    void add(LogKey key, const char* value) { add(logKeyText(key), value); }
    void add(LogKey key, const std::string& value) {
        add(logKeyText(key), value.data(), value.size());
    }
    // The lines put together so far go to the pending ones.
    void flush() {
        if (size == 0) return;
        pending.append(text, size);
        size = 0;
    }

    std::string& pending;
    size_t size = 0;
    char text[256];
};
}  // namespace

void writeLogLine(GameLog& log, const char* key, const char* value) {
    if (!takesLines(log)) return;
    Lines lines(log.pending);
    lines.add(key, value);
    lines.flush();
}

void writeNumberLine(GameLog& log, LogKey key, long value) {
    if (!takesLines(log)) return;
    char text[24];
    text[formatNumber(text, value, 0)] = '\0';
    writeLogLine(log, logKeyText(key), text);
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

// Follows the partial line at the file's end as bytes of the pending lines are left there
// (all of a write, or what of a failed one could not be taken back).
static void noteLineEnd(GameLog& log, size_t left) {
    if (left == 0) return;
    size_t newline = log.pending.rfind('\n', left - 1);
    if (newline == std::string::npos)
        log.cutLine.append(log.pending, 0, left);
    else
        log.cutLine.assign(log.pending, newline + 1, left - newline - 1);
}

bool flushLog(GameLog& log) {
    if (log.holdLines) return !log.writeFailed;
    bool written = log.pending.empty();
    int error = 0;
    if (!written && log.fd >= 0) {
        lockLog(log);
        size_t done = 0;
        error = writeAll(log.fd, log.pending.data(), log.pending.size(), &done);
        written = error == 0;
        if (!written) {
            log.writeFailed = true;
            if (done > 0 && !log.device && takeBack(log.fd, done)) done = 0;
        }
        if (!log.device) noteLineEnd(log, done);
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
static void addPairLine(std::string& pending, const char* keyText, int a, int b, int width) {
    char line[64];  // a key of at most 11 characters, two numbers of at most 11
    size_t n = 0;
    for (const char* k = keyText; *k != '\0'; k++) line[n++] = *k;
    line[n++] = ' ';
    n += formatNumber(line + n, a, width);
    line[n++] = ' ';
    n += formatNumber(line + n, b, width);
    line[n++] = '\n';
    pending.append(line, n);
}

namespace {
// A short line key (of at most 14 characters) and its blank, padded to a fixed length that is
// copied whole.
struct KeyPrefix {
    explicit KeyPrefix(LogKey key) {
        const char* k = logKeyText(key);
        while (k[length] != '\0' && length + 2 < sizeof text) text[length] = k[length], length++;
        text[length++] = ' ';
    }
    char text[16] = {};
    size_t length = 0;
};
}  // namespace

// The MOVES line of two cards 0 .. 99, "MOVES %2d %2d", at line (room for 24); its length.
static size_t movesLine(char* line, int cardA, int cardB) {
    static const KeyPrefix key(LogKey::Moves);
    std::memcpy(line, key.text, sizeof key.text);
    char* p = line + key.length;
    p[0] = cardA < 10 ? ' ' : char('0' + cardA / 10);
    p[1] = char('0' + cardA % 10);
    p[2] = ' ';
    p[3] = cardB < 10 ? ' ' : char('0' + cardB / 10);
    p[4] = char('0' + cardB % 10);
    p[5] = '\n';
    return key.length + 6;
}

void GameLog::moveMade(int cardA, int cardB) {
    if (!takesLines(*this)) return;
    if (cardA < 0 || cardA > 99 || cardB < 0 || cardB > 99) {
        addPairLine(pending, logKeyText(LogKey::Moves), cardA, cardB, 2);
        return;
    }
    char line[24];
    pending.append(line, movesLine(line, cardA, cardB));
}

void GameLog::gameEnds(int scoreA, int scoreB) {
    if (!takesLines(*this)) return;
    static const char* const key = logKeyText(LogKey::FinalScore);
    addPairLine(pending, key, scoreA, scoreB, 3);
    flushLog(*this);
}

void writeForfeit(GameLog& log, bool sideA, Forfeit kind, int cards) {
    if (!takesLines(log)) return;
    writeLogLine(log, logKeyText(LogKey::Forfeit),
                 (std::string(sideA ? "A " : "B ") + forfeitName(kind)).c_str());
    int stakes = forfeitedStakes(cards);
    log.gameEnds(sideA ? 0 : stakes, sideA ? stakes : 0);
}

// Adds a calendar-time line and a tick-count line, as at the start and end of a match.
static void addTimeLines(GameLog& log, Lines& lines, LogKey timeKey, LogKey clockKey,
                         std::time_t now, std::uint32_t tickCount) {
    if (log.timeText.empty() || now != log.timeOfText) {
        const char* text = std::ctime(&now);
        log.timeText = text != nullptr ? text : "?\n";
        log.timeOfText = now;
    }
    if (log.clockText.empty() || tickCount != log.ticksOfText) {
        log.clockText = format("%ld %10.3f\n", (long)tickCount, tickCount * 0.01);
        log.ticksOfText = tickCount;
    }
    lines.add(timeKey, log.timeText);
    lines.add(clockKey, log.clockText);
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
    if (!takesLines(log)) return;
    if (log.endsMidLine && endsMidLineNow(log.fd)) log.pending += '\n';
    Lines lines(log.pending);
    addTimeLines(log, lines, LogKey::StartTime, LogKey::StartClock, now, tickCount);
    lines.add(LogKey::StratA, nameA);
    lines.add(LogKey::StratB, nameB);
    lines.flush();
    log.blockStarted = flushLog(log);
}

void writeEndLines(GameLog& log, std::time_t now, std::uint32_t tickCount, std::uint32_t seed) {
    if (!takesLines(log)) return;
    if (log.writeFailed && !log.blockStarted) {
        log.pending.clear();
        return;
    }
    Lines lines(log.pending);
    addTimeLines(log, lines, LogKey::EndTime, LogKey::EndClock, now, tickCount);
    char value[24];
    value[formatNumber(value, (long)(std::int32_t)seed, 0)] = '\0';
    lines.add(LogKey::Seed, value);
    lines.flush();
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

}  // namespace tarn
