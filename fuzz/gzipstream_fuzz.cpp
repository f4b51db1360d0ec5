// Compressed logs as a damaged or hostile file may hold them: the input is the file's bytes.
// The stream opens just what a plain one-pass inflate of the same bytes reads whole (members
// one after another, nothing after them), and then every read, at offsets the input's last
// bytes choose, gives that inflate's bytes.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "logfile/gzipstream.h"

namespace tarn {
namespace {

// What the bytes inflate to, member after member; false when they are not whole gzip data.
bool inflateWhole(const std::uint8_t* data, size_t size, std::string& plain) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = (uInt)size;
    unsigned char out[1 << 14];
    int got = Z_OK;
    while (got == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        got = inflate(&z, Z_NO_FLUSH);
        plain.append((const char*)out, sizeof out - z.avail_out);
        if (got == Z_STREAM_END && z.avail_in > 0 && inflateReset(&z) == Z_OK) got = Z_OK;
        if (got == Z_BUF_ERROR && z.avail_in == 0) break;  // cut off
    }
    inflateEnd(&z);
    return got == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    int fd = memfd_create("gzipstream_fuzz", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != (ssize_t)size) std::abort();
    std::string why, plain;
    bool whole = inflateWhole(data, size, plain);
    std::FILE* file = openGzipStream(fd, why);
    if ((file != nullptr) != whole) std::abort();
    if (file == nullptr) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::string read(plain.size() + 1, '\0');
    if (std::fread(&read[0], 1, read.size(), file) != plain.size()) std::abort();
    if (read.compare(0, plain.size(), plain) != 0) std::abort();
    for (size_t i = 0; i < 8 && i < size && !plain.empty(); i++) {
        size_t at = (size_t)data[size - 1 - i] * 7919 % plain.size(), length = data[i] * 97u;
        std::string piece(length, '\0');
        if (fseeko(file, (off_t)at, SEEK_SET) != 0) std::abort();
        piece.resize(std::fread(&piece[0], 1, length, file));
        if (piece != plain.substr(at, length)) std::abort();
    }
    std::fclose(file);
    return 0;
}

}  // namespace tarn
