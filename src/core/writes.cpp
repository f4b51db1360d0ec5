/*
 * Repeats write until every byte is out, retrying on EINTR and stopping at any other failure.
 */
#include "writes.h"

#include <unistd.h>

#include <cerrno>

int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        data += n;
        size -= (std::size_t)n;
    }
    return 0;
}
