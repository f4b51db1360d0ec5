/*
 * Turns a log's name into a stream at its start, or into null with the reason in why.
 * openLogForReading checks the opened descriptor and its first two bytes, then wraps a plain log
 * directly or has inflateLog copy a gzip one to a temporary file. The descriptor has one owner at
 * a time: refuse closes it on failure, while a successful gzdopen or fdopen takes it over.
 */
#include "tarnstat/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef TARNSTAT_ZLIB
#include <zlib.h>
#endif

namespace tarn {

bool readsGzipLogs() {
#ifdef TARNSTAT_ZLIB
    return true;
#else
    return false;
#endif
}

// Callers pass strerror's text as an argument, so it is copied before close can change errno; an
// fd of -1 means there is nothing to close.
static std::FILE* refuse(const std::string& name, const std::string& reason, std::string& why,
                         int fd) {
    why = "cannot read " + name + ": " + reason;
    if (fd >= 0) close(fd);
    return nullptr;
}

// True when the file at fd begins with gzip's magic bytes; the offset is left at 0.
static bool isGzip(int fd) {
    unsigned char magic[2] = {0, 0};
    // A file of 0 or 1 bytes gives a short count and so counts as a plain log.
    bool gzip = pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    return gzip;
}

// The log inflated into an unlinked temporary file; null, with why, on damaged data.
static std::FILE* inflateLog(const std::string& name, int fd, std::string& why) {
#ifdef TARNSTAT_ZLIB
    gzFile in = gzdopen(fd, "rb");
    // A failed gzdopen leaves fd open, so refuse must close it; after success gzclose does that.
    if (in == nullptr) return refuse(name, "cannot read its gzip data", why, fd);
    std::FILE* plain = std::tmpfile();
    if (plain == nullptr) {
        why = "cannot read " + name +
              ": no temporary file to inflate it into: " + std::strerror(errno);
        gzclose(in);
        return nullptr;
    }
    std::unique_ptr<char[]> block(new char[1 << 16]);
    int got;
    while ((got = gzread(in, block.get(), 1 << 16)) > 0)
        if (std::fwrite(block.get(), 1, (size_t)got, plain) != (size_t)got) got = -2;
    int error = Z_OK;
    // The text is copied because gzerror's string belongs to the stream and is gone after gzclose.
    std::string text = gzerror(in, &error);  // a cut-off stream ends in Z_BUF_ERROR
    // gzread also returns 0 where a cut-off stream stops, so only the error code tells that from a
    // proper end.
    if (got == 0 && error != Z_OK) got = -1;
    gzclose(in);
    if (got < 0 || std::fflush(plain) != 0) {
        why = "cannot read " + name + ": " +
              (got == -2          ? std::string("cannot write its inflated copy")
               : error == Z_ERRNO ? std::string(std::strerror(errno))
                                  : "damaged gzip data (" + text + ")");
        std::fclose(plain);
        return nullptr;
    }
    std::rewind(plain);
    std::setvbuf(plain, nullptr, _IONBF, 0);
    return plain;
#else
    return refuse(name, "a gzip log, and this tarnstat was built without zlib", why, fd);
#endif
}

std::FILE* openLogForReading(const std::string& name, std::string& why) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // refuse it.
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(name, std::strerror(errno), why, -1);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(name, "not a regular file", why, fd);
    if (isGzip(fd)) return inflateLog(name, fd, why);
    std::FILE* file = fdopen(fd, "rb");  // O_NONBLOCK means nothing for a regular file
    if (file == nullptr)
        return refuse(name, std::string("no stream for it: ") + std::strerror(errno), why, fd);
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader buffers itself
    return file;
}

}  // namespace tarn
