/*
 * Hands out a log's lines one by one from a buffer that is refilled in blocks. readRawLine looks
 * for a newline in the bytes still buffered and calls readLogBlock when they run out. A line that
 * lies whole in one block is given as a view into the buffer, one that crosses blocks is gathered
 * in the line's spill. Both functions rely on filePosition being the offset just after the
 * buffered bytes.
 */
#include "game/logreader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarn {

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

bool readLogBlock(LogReader& reader) {
    long long want = (long long)sizeof reader.buffer;
    // The limit is a position in the file, not a count from the starting offset: from offset 100
    // with limit 150, 50 bytes are read.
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
    // With 490 characters spilled and a piece of 20, room is 9: nine are kept and the line is
    // marked too long.
    size_t room = (size_t)MaxLogLine - line.spill.size();
    if (length > room) line.tooLong = true;
    line.spill.append(start, std::min(length, room));
}

int readRawLine(LogReader& reader, RawLine& line) {
    line.tooLong = false;
    line.cut = false;
    // With filePosition 65536 and 100 bytes still buffered, the line starts at 65436; this must be
    // taken before a refill moves both.
    line.offset = reader.filePosition - (long long)(reader.end - reader.begin);
    bool any = false, spilled = false;
    for (;;) {
        if (reader.begin == reader.end && !readLogBlock(reader)) {
            if (reader.failed) return -1;
            // Nothing was gathered, so the input ended just after a newline; otherwise the
            // gathered piece is a last line without one.
            if (!any) return 0;
            line.cut = true;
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

}  // namespace tarn
