/*
 * Repeats write from the first byte not yet taken until the block is out or a write fails.
 */
#include "base/writes.h"

#include <unistd.h>

#include <cerrno>

namespace tarn {

int writeAll(int fd, const char* data, std::size_t size, std::size_t* written) {
    std::size_t done = 0;
    int error = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += (std::size_t)n;
    }
    // Set on failure too: flushLog takes back that many bytes.
    if (written != nullptr) *written = done;
    return error;
}

}  // namespace tarn
