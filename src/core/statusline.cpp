#include "statusline.h"

#include "text.h"

void drawStatusLine(std::FILE* out, const std::string& text, bool final) {
    // Back to the start of the line, the text, then the rest of the old line cleared.
    std::fprintf(out, "\r%s\x1b[K%s", text.c_str(), final ? "\n" : "");
    std::fflush(out);
}

std::string clockText(double seconds) {
    long long s = seconds > 0 ? (long long)(seconds + 0.5) : 0;
    if (s >= 3600) return format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return format("%lld:%02lld", s / 60, s % 60);
}
