/*
 * Turns a file name into a readable stream. The opened descriptor must prove to be a regular file,
 * then its first two bytes choose between an inflating stream and a plain one. Every refusal goes
 * through one helper, which words the reason and closes a descriptor still owned here.
 */
#include "logfile/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "logfile/gzipstream.h"

namespace tarn {

bool readsGzipLogs() {
#ifdef TARN_LOGFILE_ZLIB
    return true;
#else
    return false;
#endif
}

static std::FILE* refuse(const std::string& name, const std::string& reason, std::string& why,
                         int fd) {
    why = "cannot read " + name + ": " + reason;
    if (fd >= 0) close(fd);
    return nullptr;
}

// True when the file at fd begins with gzip's magic bytes; the offset is left at 0.
static bool isGzip(int fd) {
    unsigned char magic[2] = {0, 0};
    // pread leaves the offset alone; a file under two bytes counts as plain.
    bool gzip = pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    return gzip;
}

std::FILE* openLogForReading(const std::string& name, std::string& why) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer.
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(name, std::strerror(errno), why, -1);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(name, "not a regular file", why, fd);
    if (isGzip(fd)) {
        std::string problem;
        std::FILE* plain = openGzipStream(fd, problem);
        // Passes -1 because openGzipStream has already closed fd.
        if (plain == nullptr) return refuse(name, problem, why, -1);
        return plain;
    }
    std::FILE* file = fdopen(fd, "rb");  // O_NONBLOCK means nothing for a regular file
    if (file == nullptr)
        return refuse(name, std::string("no stream for it: ") + std::strerror(errno), why, fd);
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader buffers itself
    return file;
}

}  // namespace tarn
