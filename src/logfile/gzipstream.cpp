#include "logfile/gzipstream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#ifdef TARN_LOGFILE_ZLIB
#include <zlib.h>
#endif

namespace tarn {

#ifdef TARN_LOGFILE_ZLIB

namespace {

constexpr size_t InputBlock = 1 << 15;    // compressed bytes read at a time, per cursor
constexpr size_t SkipBlock = 1 << 16;     // plain bytes inflated at a time to move forward
constexpr size_t StreamBuffer = 1 << 16;  // the stream's own, as large as a reader's reads
constexpr size_t MaxRead = 1 << 30;       // plain bytes given by one read at most
constexpr int GzipWindowBits = 15 + 16;   // the largest window, a gzip wrapper only

// One place in the inflated data, and what it takes to go on from there.
struct Cursor {
    z_stream z;
    bool started = false;         // inflateInit2 done (inflateEnd due)
    bool ended = false;           // its last member ended where the file does
    long long in = 0;             // file offset of the next compressed byte to read
    long long out = 0;            // offset of the next plain byte it gives
    unsigned long long used = 0;  // when it last served a read
    unsigned char input[InputBlock];
};

struct GzipStream {
    int fd = -1;
    long long fileSize = 0;   // compressed bytes, as the file stood when opened
    long long plainSize = 0;  // what they inflate to
    long long position = 0;   // of the stream, in plain bytes
    unsigned long long reads = 0;
    Cursor cursors[GzipCursors];
    unsigned char skipped[SkipBlock];
};

// Takes a cursor to the beginning of the data; false when zlib has no memory for it.
bool restart(Cursor& c) {
    if (!c.started) {
        std::memset(&c.z, 0, sizeof c.z);
        if (inflateInit2(&c.z, GzipWindowBits) != Z_OK) return false;
        c.started = true;
    } else if (inflateReset(&c.z) != Z_OK) {
        return false;
    }
    c.z.next_in = c.input;
    c.z.avail_in = 0;
    c.in = c.out = 0;
    c.ended = false;
    return true;
}

// Reads the cursor's next block of compressed bytes; 0, or an errno value (EPIPE: the file
// ends before its data does).
int refill(GzipStream& s, Cursor& c) {
    size_t want = (size_t)std::min<long long>((long long)InputBlock, s.fileSize - c.in);
    if (want == 0) return EPIPE;
    ssize_t got;
    do {
        got = pread(s.fd, c.input, want, (off_t)c.in);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return errno;
    if (got == 0) return EPIPE;  // shorter than when it was opened
    c.z.next_in = c.input;
    c.z.avail_in = (uInt)got;
    c.in += got;
    return 0;
}

// Inflates up to want bytes into to from where the cursor stands, across members; the count
// (short only where the data ends), or -1 with why.
long long inflateSome(GzipStream& s, Cursor& c, unsigned char* to, size_t want, std::string& why) {
    c.z.next_out = to;
    c.z.avail_out = (uInt)want;
    while (c.z.avail_out > 0 && !c.ended) {
        if (c.z.avail_in == 0) {
            int error = refill(s, c);
            if (error == EPIPE) {
                why = "damaged gzip data (cut off before its end)";
                return -1;
            }
            if (error != 0) {
                why = std::strerror(error);
                return -1;
            }
        }
        int got = inflate(&c.z, Z_NO_FLUSH);
        if (got == Z_STREAM_END) {
            // Another member may follow; what is not one is damage, found by the next inflate.
            if (c.z.avail_in == 0 && c.in == s.fileSize)
                c.ended = true;
            else if (inflateReset(&c.z) != Z_OK)
                got = Z_MEM_ERROR;
        }
        if (got == Z_MEM_ERROR) {
            why = "no memory to inflate it";
            return -1;
        }
        if (got != Z_OK && got != Z_STREAM_END) {
            why = std::string("damaged gzip data (") +
                  (c.z.msg != nullptr ? c.z.msg : "not gzip data") + ")";
            return -1;
        }
    }
    long long given = (long long)(want - c.z.avail_out);
    c.out += given;
    return given;
}

// The cursor to read at the stream's position: the one nearest before it, or else the least
// used one, taken back to the beginning. Null when zlib has no memory for one.
Cursor* cursorFor(GzipStream& s) {
    Cursor* best = nullptr;
    for (Cursor& c : s.cursors)
        if (c.started && c.out <= s.position && (best == nullptr || c.out > best->out)) best = &c;
    if (best != nullptr) return best;
    Cursor* oldest = &s.cursors[0];
    for (Cursor& c : s.cursors) {
        if (!c.started) {
            oldest = &c;
            break;
        }
        if (c.used < oldest->used) oldest = &c;
    }
    return restart(*oldest) ? oldest : nullptr;
}

ssize_t readStream(void* cookie, char* buffer, size_t size) {
    GzipStream& s = *static_cast<GzipStream*>(cookie);
    if (s.position >= s.plainSize || size == 0) return 0;
    Cursor* c = cursorFor(s);
    if (c == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    c->used = ++s.reads;
    std::string why;
    while (c->out < s.position) {
        size_t skip = (size_t)std::min<long long>((long long)SkipBlock, s.position - c->out);
        if (inflateSome(s, *c, s.skipped, skip, why) <= 0) break;
    }
    size_t want = (size_t)std::min<long long>(
        {(long long)size, s.plainSize - s.position, (long long)MaxRead});
    long long got = c->out == s.position && why.empty()
                        ? inflateSome(s, *c, (unsigned char*)buffer, want, why)
                        : -1;
    if (got <= 0) {  // the data that inflated whole at open no longer does
        if (!restart(*c)) {
            inflateEnd(&c->z);
            c->started = false;
        }
        errno = EIO;
        return -1;
    }
    s.position += got;
    return (ssize_t)got;
}

int seekStream(void* cookie, off64_t* offset, int whence) {
    GzipStream& s = *static_cast<GzipStream*>(cookie);
    long long from = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? s.position
                     : whence == SEEK_END ? s.plainSize
                                          : -1;
    if (from < 0 || from + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    s.position = from + *offset;
    *offset = s.position;
    return 0;
}

void freeStream(GzipStream* s) {
    for (Cursor& c : s->cursors)
        if (c.started) inflateEnd(&c.z);
    if (s->fd >= 0) close(s->fd);
    delete s;
}

int closeStream(void* cookie) {
    freeStream(static_cast<GzipStream*>(cookie));
    return 0;
}

}  // namespace

std::FILE* openGzipStream(int fd, std::string& why) {
    GzipStream* s = new (std::nothrow) GzipStream();
    if (s == nullptr) {
        close(fd);
        why = "no memory to inflate it";
        return nullptr;
    }
    s->fd = fd;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        why = std::strerror(errno);
        freeStream(s);
        return nullptr;
    }
    s->fileSize = (long long)info.st_size;
    Cursor& first = s->cursors[0];
    if (!restart(first)) {
        why = "no memory to inflate it";
        freeStream(s);
        return nullptr;
    }
    for (;;) {
        long long got = inflateSome(*s, first, s->skipped, SkipBlock, why);
        if (got < 0) {
            freeStream(s);
            return nullptr;
        }
        if (got < (long long)SkipBlock) break;
    }
    s->plainSize = first.out;
    cookie_io_functions_t io{readStream, nullptr, seekStream, closeStream};
    std::FILE* file = fopencookie(s, "rb", io);
    if (file == nullptr) {
        why = std::string("no stream for it: ") + std::strerror(errno);
        freeStream(s);
        return nullptr;
    }
    // Unbuffered, this kind of stream would hand a read on a byte at a time.
    std::setvbuf(file, nullptr, _IOFBF, StreamBuffer);
    return file;
}

#else

std::FILE* openGzipStream(int fd, std::string& why) {
    close(fd);
    why = "a gzip log, and this program was built without zlib";
    return nullptr;
}

#endif

}  // namespace tarn
