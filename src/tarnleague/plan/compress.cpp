#include "tarnleague/plan/compress.h"

#include <cerrno>

#ifdef TARN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace tarn {

bool looksGzipped(const std::string& bytes) {
    return bytes.size() >= 2 && (unsigned char)bytes[0] == 0x1f && (unsigned char)bytes[1] == 0x8b;
}

#ifdef TARN_HAVE_ZLIB

bool gzipAvailable() {
    return true;
}

int gzipText(const std::string& text, std::string& compressed) {
    z_stream z{};
    // zlib's default level (a league's logs shrink about elevenfold at a quarter of the
    // time of the best); 15 bits of window, plus 16: a gzip wrapper with a zeroed header.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ENOMEM;
    compressed.resize(deflateBound(&z, (uLong)text.size()));
    z.next_in = (Bytef*)text.data();
    z.avail_in = (uInt)text.size();
    z.next_out = (Bytef*)&compressed[0];
    z.avail_out = (uInt)compressed.size();
    int got = deflate(&z, Z_FINISH);
    compressed.resize(z.total_out);
    deflateEnd(&z);
    return got == Z_STREAM_END ? 0 : ENOMEM;
}

int gunzipText(const std::string& compressed, std::string& text) {
    text.clear();
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return ENOMEM;
    z.next_in = (Bytef*)compressed.data();
    z.avail_in = (uInt)compressed.size();
    char buffer[1 << 16];
    int got = Z_OK;
    while (got == Z_OK) {
        z.next_out = (Bytef*)buffer;
        z.avail_out = sizeof buffer;
        got = inflate(&z, Z_NO_FLUSH);
        text.append(buffer, sizeof buffer - z.avail_out);
        if (got == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream is cut short
    }
    bool whole = got == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? 0 : EINVAL;
}

#else

bool gzipAvailable() {
    return false;
}

int gzipText(const std::string&, std::string&) {
    return ENOSYS;
}

int gunzipText(const std::string&, std::string&) {
    return ENOSYS;
}

#endif

}  // namespace tarn
