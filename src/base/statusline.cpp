#include "base/statusline.h"

#include <sys/ioctl.h>

#include "base/text.h"

namespace tarn {

void drawStatusLine(std::FILE* out, const std::string& text, bool final) {
    // Back to the start of the line, the text, then the rest of the old line cleared.
    std::fprintf(out, "\r%s\x1b[K%s", text.c_str(), final ? "\n" : "");
    std::fflush(out);
}

int terminalColumns(int fd) {
    struct winsize size = {};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

std::string fitToColumns(const std::string& text, int columns) {
    size_t room = columns > 1 ? (size_t)(columns - 1) : 1;
    return text.size() > room ? text.substr(0, room) : text;
}

std::string clockText(double seconds) {
    long long s = seconds > 0 ? (long long)(seconds + 0.5) : 0;
    if (s >= 3600) return format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return format("%lld:%02lld", s / 60, s % 60);
}

}  // namespace tarn
