// Reading a log's lines in blocks, from a descriptor or a shared stream.
#pragma once

#include <cstdio>

#include "game/logformat.h"

namespace tarn {

// Reads a log in blocks and hands out its lines, from a descriptor read where it stands
// (tarn's read-back) or from a stream read at the reader's own offset (so several readers
// may share one stream).
struct LogReader {
    int fd = -1;
    std::FILE* file = nullptr;
    long long limit = -1;        // bytes of the file to read, -1 for all of it
    long long filePosition = 0;  // offset of the byte after the buffered ones
    long lineNumber = 0;         // of the last line handed out, from 1
    bool failed = false;         // a read error happened
    bool endsMidLine = false;    // the last byte read was not a newline
    size_t begin = 0, end = 0;   // the buffered bytes not yet handed out
    char buffer[1 << 16];
};

// Starts reading a stream at a byte offset, the line there being line number firstLine,
// for limit bytes of the file in all (-1: to its end).
void startReading(LogReader& reader, std::FILE* file, long long offset, long firstLine,
                  long long limit);

// Reads the next block into the buffer, all of it not yet handed out (begin 0, end its size);
// false at the end or on an error (failed then says which). For a reader of whole blocks, such
// as tarn's seed scan; readRawLine calls it as it needs.
bool readLogBlock(LogReader& reader);

// Returns 1 with the next line (a last line without newline included, marked cut), 0 at the end,
// -1 on a read error.
int readRawLine(LogReader& reader, RawLine& line);

}  // namespace tarn
