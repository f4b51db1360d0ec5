// A gzip file read as the plain bytes it holds, through a stream that can be read at any
// offset, with no inflated copy anywhere: a few inflate cursors move forward through the data
// (each reader that keeps to its own stretch keeps one), and a read behind all of them takes
// the least used one back to the beginning. Its memory is the same whatever the data inflate
// to.
#pragma once

#include <cstdio>
#include <string>

namespace tarn {

// Inflate cursors kept for one stream: as many readers as read one log at once (a scan, the
// scores of its runs, their replays) each keep one.
constexpr int GzipCursors = 4;

// Opens the gzip data at fd (one member or more, nothing after them) as a stream of the plain
// bytes. The data is inflated once to its end first,
// so that damaged or cut-off data is refused here rather than met part-way. Takes fd, closing
// it on failure. Null, with why ("damaged gzip data (...)" or the read error), on failure, and
// always without zlib.
std::FILE* openGzipStream(int fd, std::string& why);

}  // namespace tarn
