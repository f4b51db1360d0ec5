#include "tarnleague/plan/compress.h"

#include <cerrno>

#ifdef TARN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace tarn {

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

#else

bool gzipAvailable() {
    return false;
}

int gzipText(const std::string&, std::string&) {
    return ENOSYS;
}

#endif

}  // namespace tarn
