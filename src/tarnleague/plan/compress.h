// gzip through zlib, when the build found it: a unit's log compressed whole in memory, and a
// log read back whatever its form.
#pragma once

#include <string>

namespace tarn {

// Whether this build can write and read gzip.
bool gzipAvailable();

// Compresses the text into one gzip member (no name, no time: equal texts give equal bytes);
// 0, ENOSYS without zlib, or ENOMEM.
int gzipText(const std::string& text, std::string& compressed);

// The text of gzip bytes; 0, ENOSYS without zlib, or EINVAL for bytes that are no whole
// gzip stream.
int gunzipText(const std::string& compressed, std::string& text);

// Whether bytes begin as gzip does.
bool looksGzipped(const std::string& bytes);

}  // namespace tarn
