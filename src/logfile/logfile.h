// Opening a log for the companions' reading: a regular file, read as it stands or, when it is
// compressed with gzip (known by its first two bytes, whatever its name), as the plain log it
// holds, inflated as it is read (logfile/gzipstream.h).
#pragma once

#include <cstdio>
#include <string>

namespace tarn {

// True when this build reads gzip logs (it found zlib).
bool readsGzipLogs();

// Opens a log to be read (and read again at any offset); null, with why ("cannot read NAME:
// ..."), when it cannot be read. Never waits: a FIFO or device is refused at once.
std::FILE* openLogForReading(const std::string& name, std::string& why);

}  // namespace tarn
