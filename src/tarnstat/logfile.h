// Opening a log for tarnstat: a regular file, read as it stands or, when it is compressed
// with gzip (known by its first two bytes, whatever its name), through zlib into a
// temporary file that the reader then reads as a plain log.
#pragma once

#include <cstdio>
#include <string>

namespace tarn {

// True when this tarnstat was built with zlib and reads gzip logs.
bool readsGzipLogs();

// Opens a log to be read (and read again at any offset); null, with why ("cannot read NAME:
// ..."), when it cannot be read. Never waits: a FIFO or device is refused at once.
std::FILE* openLogForReading(const std::string& name, std::string& why);

}  // namespace tarn
