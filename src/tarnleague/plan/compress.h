// gzip through zlib, when the build found it: a unit's log compressed whole in memory (it is
// read back through logfile/logfile.h, as every compressed log is).
#pragma once

#include <string>

namespace tarn {

// Whether this build can write and read gzip.
bool gzipAvailable();

// Compresses the text into one gzip member (no name, no time: equal texts give equal bytes);
// 0, ENOSYS without zlib, or ENOMEM.
int gzipText(const std::string& text, std::string& compressed);

}  // namespace tarn
